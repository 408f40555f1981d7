// The record of what a deployment wrote: its lines written and read back.
#include "tarni/deployment/record.h"

#include <algorithm>
#include <charconv>

#include "tarni/paths.h"

namespace tarni::deployment {
namespace {

// Writes installed items as lines of fields parted by '|', reads them back and merges two records.
// FormatItem and this table must agree on each word and its field count, or ParseItem refuses
// lines that were written here. ParseItem picks the entry by the first field, then checks the
// paths, the size and the digest that its kind carries. ParseRecord drops the lines that ParseItem
// refuses and keeps the order of the rest. MergeRecords works on items, not on text, and lets the
// later record win.
constexpr struct {
  ItemKind kind;
  const char* word;
  std::size_t fields;  // after the word
} kKinds[] = {
    {ItemKind::File, "file", 3},          {ItemKind::Rewritten, "rewritten", 1},
    {ItemKind::Folder, "folder", 1},      {ItemKind::Shortcut, "shortcut", 2},
    {ItemKind::RegistryKey, "regkey", 2}, {ItemKind::RegistryValue, "regvalue", 2},
};

bool IsRegistryKind(ItemKind kind) { return kind == ItemKind::RegistryKey || kind == ItemKind::RegistryValue; }

// "HKLM\<key>": the only root the deployment writes under, and a key below it.
bool IsRegistryPath(std::string_view path) {
  // The comparison minds case, so "hklm\A" is refused. So are "HKLM\" alone, "HKLM\A\" and
  // "HKLM\A\\B".
  constexpr std::string_view kRoot = "HKLM\\";
  return path.size() > kRoot.size() && path.substr(0, kRoot.size()) == kRoot &&
         path.find("\\\\") == std::string_view::npos && path.back() != '\\';
}

// Returns at least one field, even for an empty line, which is why ParseItem may call front()
// unchecked. Empty fields are kept: "a||b" gives "a", "" and "b". The views point into the line
// and live no longer than its text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t bar = line.find('|');
    fields.push_back(line.substr(0, bar));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

// "C:\..." or "\\server\share\...": a path that does not depend on a
// current folder or drive.
bool IsFullPath(std::string_view path) {
  // The length is tested first, so that the indexes below stay inside the text.
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
    return (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

// SHA-256 as 64 hex digits, small letters only; a digest in capitals is refused.
bool IsDigest(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

// Nothing is escaped, so a path or target must hold no '|': the extra field would make ParseItem
// refuse the line.
std::string FormatItem(const InstalledItem& item) {
  switch (item.kind) {
    case ItemKind::File:
      return "file|" + item.path + "|" + std::to_string(item.size) + "|" + item.sha256;
    case ItemKind::Rewritten:
      return "rewritten|" + item.path;
    case ItemKind::Folder:
      return "folder|" + item.path;
    case ItemKind::Shortcut:
      return "shortcut|" + item.path + "|" + item.target;
    case ItemKind::RegistryKey:
      return "regkey|" + item.path + "|" + item.target;
    case ItemKind::RegistryValue:
      return "regvalue|" + item.path + "|" + item.target;
  }
  return {};
}

std::optional<InstalledItem> ParseItem(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  for (const auto& kind : kKinds) {
    if (fields.front() != kind.word) continue;
    // The word counts as a field too: a "file" line must have 1 + 3 = 4. A known word with a wrong
    // count ends the search at once.
    if (fields.size() != kind.fields + 1) return std::nullopt;
    InstalledItem item;
    item.kind = kind.kind;
    item.path = fields[1];
    if (IsRegistryKind(kind.kind)) {
      if (!IsRegistryPath(item.path)) return std::nullopt;
      item.target = fields[2];
      // A key may have an empty target, written as "regkey|HKLM\A|", which still has three fields.
      // For a value the target is its name, and an empty one is refused.
      if (kind.kind == ItemKind::RegistryValue && item.target.empty()) return std::nullopt;
      return item;
    }
    if (!IsFullPath(item.path)) return std::nullopt;
    if (kind.kind == ItemKind::File) {
      const std::string_view size = fields[2];
      const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), item.size);
      // from_chars stops at the first character that is no digit without reporting an error, so
      // "12x" is caught only by comparing end. A number too large for the field comes back as an
      // error.
      if (size.empty() || error != std::errc() || end != size.data() + size.size()) return std::nullopt;
      if (!IsDigest(fields[3])) return std::nullopt;
      item.sha256 = fields[3];
    } else if (kind.kind == ItemKind::Shortcut) {
      item.target = fields[2];
      if (!IsFullPath(item.target)) return std::nullopt;
    }
    return item;
  }
  return std::nullopt;
}

std::vector<std::string> FormatRecord(const std::vector<InstalledItem>& items) {
  std::vector<std::string> lines;
  for (const InstalledItem& item : items) lines.push_back(FormatItem(item));
  return lines;
}

std::vector<InstalledItem> ParseRecord(const std::vector<std::string>& lines) {
  std::vector<InstalledItem> items;
  for (const std::string& line : lines)
    if (auto item = ParseItem(line)) items.push_back(std::move(*item));
  return items;
}

// Items found only in the earlier record come first, then those of the later one; on a match the
// later item is kept, with its size, digest or target. Earlier A, B and later A', C give B, A', C.
// Repeats within one record are dropped as well, the first staying.
std::vector<InstalledItem> MergeRecords(const std::vector<InstalledItem>& earlier,
                                        const std::vector<InstalledItem>& later) {
  std::vector<InstalledItem> merged;
  // Kind and path identify an item. A registry value also needs its name compared, since one key
  // can hold several values.
  const auto in = [](const std::vector<InstalledItem>& items, const InstalledItem& item) {
    return std::any_of(items.begin(), items.end(), [&](const InstalledItem& other) {
      return other.kind == item.kind && SamePath(other.path, item.path) &&
             (item.kind != ItemKind::RegistryValue || SamePath(other.target, item.target));
    });
  };
  for (const InstalledItem& item : earlier)
    if (!in(later, item) && !in(merged, item)) merged.push_back(item);
  for (const InstalledItem& item : later)
    if (!in(merged, item)) merged.push_back(item);
  return merged;
}

}  // namespace tarni::deployment
