// The uninstall entry's registry key.
#include "tarni/setup/uninstall_entry.h"

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::setup {
namespace {

using deployment::EntryValue;
using deployment::kRecordValue;
using deployment::kUninstallKey;

// Writes, reads and deletes one key under HKEY_LOCAL_MACHINE that holds the uninstall data. Each
// operation opens the key anew by the same path and registry view, so nothing is kept between
// calls. Text is widened on its way into the registry and narrowed on its way out, and
// ReadUninstallRecord takes apart the list layout that SetList builds.
std::wstring KeyPath() { return win::Widen(kUninstallKey); }

// The byte count includes the null that c_str() supplies: "abc" is stored as 4 * 2 = 8 bytes.
LSTATUS SetText(HKEY key, const std::wstring& name, const std::wstring& text) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// REG_MULTI_SZ: each line ends with a null, the list with one more. Lines
// are never empty (an empty one would end the list).
LSTATUS SetList(HKEY key, const std::wstring& name, const std::vector<std::string>& lines) {
  std::wstring data;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    data += win::Widen(line);
    data += L'\0';
  }
  // With this last null, "a" and "bc" become a\0bc\0\0, 6 characters or 12 bytes. An empty list is
  // stored as a single null.
  data += L'\0';
  return RegSetValueExW(key, name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

}  // namespace

// Fixes the registry view by the build's bitness. Writing, reading and deleting must all pass the
// same flag, or they could reach different keys on 64-bit Windows.
REGSAM UninstallKeyView() {
#ifdef _WIN64
  return KEY_WOW64_64KEY;
#else
  return KEY_WOW64_32KEY;
#endif
}

// With onlyIfPresent a missing key is not created, and the error from opening it is returned.
LSTATUS WriteUninstallEntry(const std::vector<EntryValue>& values, bool onlyIfPresent) {
  win::UniqueKey key;
  const REGSAM access = KEY_SET_VALUE | UninstallKeyView();
  const LSTATUS opened = onlyIfPresent ? RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, access, key.put())
                                       : RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, nullptr,
                                                         REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr);
  if (opened != ERROR_SUCCESS) return opened;
  for (const EntryValue& value : values) {
    const std::wstring name = win::Widen(value.name);
    LSTATUS status = ERROR_SUCCESS;
    switch (value.type) {
      case EntryValue::Type::Text:
        status = SetText(key.get(), name, win::Widen(value.text));
        break;
      case EntryValue::Type::Number: {
        const DWORD number = value.number;
        status = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
        break;
      }
      case EntryValue::Type::TextList:
        status = SetList(key.get(), name, value.list);
        break;
    }
    // Stops at the first failure; the values written before it stay in the key.
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// Returns nullopt when the key cannot be opened, but an empty list when the key is there and the
// record value cannot be read, so a caller can tell the two apart.
std::optional<std::vector<std::string>> ReadUninstallRecord() {
  win::UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, KEY_QUERY_VALUE | UninstallKeyView(), key.put()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring name = win::Widen(kRecordValue);
  std::wstring data;
  std::vector<std::string> lines;
  if (win::ReadRegistryText(key.get(), nullptr, name.c_str(), RRF_RT_REG_MULTI_SZ, data, true) != ERROR_SUCCESS)
    return lines;
  // RegGetValueW ends the list with its nulls even when the stored data
  // did not; a line runs to its null.
  for (std::size_t at = 0; at < data.size() && data[at] != L'\0';) {
    std::size_t end = at;
    while (end < data.size() && data[end] != L'\0') ++end;
    lines.push_back(win::Narrow(std::wstring_view(data).substr(at, end - at)));
    // Steps over the line's null. For a\0bc\0\0 the lines start at 0 and 2, and the null at 5 ends
    // the loop.
    at = end + 1;
  }
  return lines;
}

std::optional<std::string> ReadUninstallText(const char* name) {
  win::UniqueKey key;
  std::wstring text;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, KEY_QUERY_VALUE | UninstallKeyView(), key.put()) !=
          ERROR_SUCCESS ||
      win::ReadRegistryText(key.get(), nullptr, win::Widen(name).c_str(), RRF_RT_REG_SZ, text) != ERROR_SUCCESS)
    return std::nullopt;
  return win::Narrow(text);
}

LSTATUS DeleteUninstallEntry() {
  const LSTATUS status = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), UninstallKeyView(), 0);
  // An entry that is already gone counts as deleted, so the call can be repeated.
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace tarni::setup
