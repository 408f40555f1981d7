// The payload list: its reserve in the program, the sealing of an
// executable, the checks of a file and a city's package against it.
#include "tarni/installer/payload.h"

#include "tarni/paths.h"

namespace tarni::installer {
namespace {

constexpr std::string_view kEnd = "end";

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

bool IsHexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::uint64_t> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string Header(std::size_t size) { return std::string(kPayloadHeaderWords) + " " + std::to_string(size) + "\n"; }

// The reserve's size as its header at the start of `bytes` states it.
std::optional<std::size_t> HeaderSize(std::string_view bytes) {
  const std::string words = std::string(kPayloadHeaderWords) + " ";
  if (bytes.substr(0, words.size()) != words) return std::nullopt;
  const std::size_t end = bytes.find('\n', words.size());
  if (end == std::string_view::npos || end - words.size() > 6) return std::nullopt;
  const auto size = Decimal(bytes.substr(words.size(), end - words.size()));
  if (!size || *size <= end) return std::nullopt;
  return static_cast<std::size_t>(*size);
}

}  // namespace

bool IsPayloadName(std::string_view relative) {
  if (SameText(relative, "data\\2GISShell-3.0.2.msi")) return true;
  const std::size_t slash = relative.find('\\');
  if (slash == std::string_view::npos) return MatchesPackagePattern(relative, "2GISData_*.msi");
  const std::string_view rest = relative.substr(slash + 1);
  return SameText(relative.substr(0, slash), "ZERIrededez") && !rest.empty() &&
         rest.find('\\') == std::string_view::npos;
}

std::optional<std::string> PayloadReserve(const std::optional<PayloadList>& list, std::size_t size) {
  std::string reserve = Header(size);
  if (list) {
    for (const PayloadFile& file : *list) {
      if (file.name.empty() || file.name.find_first_of("\r\n") != std::string::npos || !IsHexDigest(file.sha256))
        return std::nullopt;
      reserve += file.sha256 + " " + std::to_string(file.size) + " " + file.name + "\n";
    }
    reserve += std::string(kEnd) + "\n";
  }
  if (reserve.size() > size) return std::nullopt;
  reserve.append(size - reserve.size(), ' ');
  return reserve;
}

std::optional<PayloadList> ReadPayloadReserve(std::string_view reserve) {
  const auto size = HeaderSize(reserve);
  if (!size || *size != reserve.size()) return std::nullopt;
  std::string_view rest = reserve.substr(reserve.find('\n') + 1);
  PayloadList list;
  for (;;) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // blank, or cut short: no list
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line == kEnd) break;
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto fileSize = Decimal(line.substr(first + 1, second - first - 1));
    PayloadFile file{std::string(line.substr(second + 1)), fileSize.value_or(0), std::string(line.substr(0, first))};
    if (!fileSize || !IsHexDigest(file.sha256) || file.name.empty()) return std::nullopt;
    list.push_back(std::move(file));
  }
  if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return list;
}

std::optional<std::string> SealExecutable(std::string& executable, const PayloadList& list) {
  const std::string words = std::string(kPayloadHeaderWords) + " ";
  std::optional<std::size_t> found;
  for (std::size_t at = executable.find(words); at != std::string::npos; at = executable.find(words, at + 1)) {
    const std::string_view candidate = std::string_view(executable).substr(at);
    const auto size = HeaderSize(candidate);
    if (!size || *size > candidate.size()) continue;
    // A reserve, blank or sealed before: anything else that happens to
    // begin with the words is left alone.
    const std::string_view reserve = candidate.substr(0, *size);
    if (!ReadPayloadReserve(reserve) && reserve.find_first_not_of(' ', reserve.find('\n') + 1) != std::string::npos)
      continue;
    if (found) return "more than one payload reserve in the program";
    found = at;
  }
  if (!found) return "no payload reserve in the program (not the setup program, or a build without it)";
  const std::size_t size = *HeaderSize(std::string_view(executable).substr(*found));
  const std::optional<std::string> reserve = PayloadReserve(list, size);
  if (!reserve) return "the payload list does not fit into the program's reserve of " + std::to_string(size) + " bytes";
  executable.replace(*found, size, *reserve);
  return std::nullopt;
}

const PayloadFile* FindPayloadFile(const PayloadList& list, std::string_view name) {
  for (const PayloadFile& file : list)
    if (SamePath(file.name, name)) return &file;
  return nullptr;
}

PayloadVerdict CheckPayloadFile(const PayloadFile* listed, std::uint64_t size, std::string_view sha256) {
  if (!listed) return PayloadVerdict::NotListed;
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
  for (std::size_t skip = 0; skip <= name.size(); ++skip)
    if (MatchesPackagePattern(name.substr(skip), tail)) return true;
  return false;
}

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
