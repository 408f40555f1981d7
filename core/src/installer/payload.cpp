// The payload list: its reserve read back, the checks of a file and of a
// city's package against it, the texts of a refusal (the writer is in
// payload_seal.cpp).
#include "tarni/installer/payload.h"

#include "installer/payload_format.h"
#include "tarni/paths.h"

namespace tarni::installer {

using namespace payload_format;

namespace {

// Reads the payload list out of a fixed-size text reserve and judges files against it by name,
// size and digest. ReadPayloadReserve produces the entries, a lookup by name or by city pattern
// picks one, and CheckPayloadFile turns it into a verdict that PayloadRefusedMessage can word.
// Pattern and digest comparisons fold only the letters A to Z, so they do not depend on the locale
// and leave other bytes as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

}  // namespace

bool IsPayloadName(std::string_view relative) {
  if (SameText(relative, "data\\2GISShell-3.0.2.msi")) return true;
  const std::size_t slash = relative.find('\\');
  if (slash == std::string_view::npos) return MatchesPackagePattern(relative, "2GISData_*.msi");
  // Only direct children of the folder pass: "ZERIrededez\a.txt" does, "ZERIrededez\b\a.txt" and
  // the bare folder with its backslash do not.
  const std::string_view rest = relative.substr(slash + 1);
  return SameText(relative.substr(0, slash), "ZERIrededez") && !rest.empty() &&
         rest.find('\\') == std::string_view::npos;
}

std::optional<PayloadList> ReadPayloadReserve(std::string_view reserve) {
  const auto size = HeaderSize(reserve);
  if (!size || *size != reserve.size()) return std::nullopt;
  // The newline is certain to be found, since HeaderSize accepts a header only if one ends it
  // inside the stated size.
  std::string_view rest = reserve.substr(reserve.find('\n') + 1);
  PayloadList list;
  for (;;) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // blank, or cut short: no list
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line == kEnd) break;
    // Only the first two spaces separate fields, so a name may contain spaces: a digest followed
    // by " 120 my file.msi" gives size 120 and the name "my file.msi".
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto fileSize = Decimal(line.substr(first + 1, second - first - 1));
    PayloadFile file{std::string(line.substr(second + 1)), fileSize.value_or(0), std::string(line.substr(0, first))};
    // One bad entry rejects the whole list, so a caller never works with part of it.
    if (!fileSize || !IsHexDigest(file.sha256) || file.name.empty()) return std::nullopt;
    list.push_back(std::move(file));
  }
  // Past the end line only the padding that fills the reserve is allowed.
  if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return list;
}

const PayloadFile* FindPayloadFile(const PayloadList& list, std::string_view name) {
  for (const PayloadFile& file : list)
    if (SamePath(file.name, name)) return &file;
  return nullptr;
}

PayloadVerdict CheckPayloadFile(const PayloadFile* listed, std::uint64_t size, std::string_view sha256) {
  if (!listed) return PayloadVerdict::NotListed;
  // Listed digests are lower-case, but the caller's may use either case.
  return listed->size == size && SameText(listed->sha256, sha256) ? PayloadVerdict::Listed : PayloadVerdict::Changed;
}

bool MatchesPackagePattern(std::string_view name, std::string_view pattern) {
  // One star at most in the city patterns; the general case for safety.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return SameText(name, pattern);
  const std::string_view head = pattern.substr(0, star);
  const std::string_view tail = pattern.substr(star + 1);
  if (!StartsWith(name, head)) return false;
  name.remove_prefix(head.size());
  // Tries every length for the star, including none. For "2GISData_Ab.msi" against
  // "2GISData_*.msi" the remainder is "Ab.msi", and the tail ".msi" first fits at skip 2.
  for (std::size_t skip = 0; skip <= name.size(); ++skip)
    if (MatchesPackagePattern(name.substr(skip), tail)) return true;
  return false;
}

// A star also matches backslashes, so entries inside folders are ruled out first. If several
// packages fit, the first in the list wins.
const PayloadFile* ListedCityPackage(const PayloadList& list, std::string_view pattern) {
  for (const PayloadFile& file : list)
    if (file.name.find('\\') == std::string::npos && MatchesPackagePattern(file.name, pattern)) return &file;
  return nullptr;
}

std::string PayloadRefusedMessage(std::string_view path, PayloadVerdict verdict) {
  const std::string file = "Файл \"" + std::string(path) + "\" ";
  switch (verdict) {
    case PayloadVerdict::NotListed:
      return file + "не входит в установочный диск: его нет в списке файлов диска.";
    case PayloadVerdict::Changed:
      return file + "изменён: он не совпадает с записанным на установочный диск.";
    case PayloadVerdict::Missing:
      return file + "не найден на установочном диске.";
    case PayloadVerdict::Listed:
      break;
  }
  return file + "совпадает с записанным на установочный диск.";
}

std::string DeploymentRefusedMessage(std::string_view reason) { return std::string(reason) + " Ничего не записано."; }

std::string CityRefusedMessage(std::string_view caption, std::string_view reason) {
  return "База города " + std::string(caption) + " не установлена. " + std::string(reason);
}

}  // namespace tarni::installer
