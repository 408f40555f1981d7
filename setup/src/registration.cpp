// The registration's keys under HKLM, always in the 64-bit view on 64-bit
// Windows (KEY_WOW64_64KEY; 32-bit Windows ignores it): the shell reads
// classes, capabilities and RegisteredApplications there, whatever the
// width of the program that wrote them.
#include "tarni/setup/registration.h"

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::setup {
namespace {

using deployment::RegistryValue;
using deployment::RegistryWrite;

constexpr REGSAM kView = KEY_WOW64_64KEY;

// "HKLM\<key>" to "<key>"; empty for anything else.
std::wstring UnderMachine(const std::string& recorded) {
  constexpr std::string_view kRoot = "HKLM\\";
  if (recorded.compare(0, kRoot.size(), kRoot) != 0) return {};
  return win::Widen(std::string_view(recorded).substr(kRoot.size()));
}

bool Gone(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// The key's default text value; empty when there is none.
std::wstring DefaultText(HKEY root, const std::wstring& key) {
  win::UniqueKey opened;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | kView, opened.put()) != ERROR_SUCCESS) return {};
  std::wstring text(1024, L'\0');
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(opened.get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
    return {};
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// Deletes the key when it has neither values nor subkeys.
void DeleteIfEmpty(const std::wstring& key) {
  win::UniqueKey opened;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | kView, opened.put()) != ERROR_SUCCESS) return;
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS ||
      subkeys || values)
    return;
  opened.reset();
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), kView, 0);
}

}  // namespace

bool SchemeRegistered(const std::string& scheme) {
  win::UniqueKey key;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, win::Widen(scheme).c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

LSTATUS WriteRegistryKey(const RegistryWrite& write) {
  win::UniqueKey key;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, win::Widen(write.key).c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | kView, nullptr, key.put(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  for (const RegistryValue& value : write.values) {
    const std::wstring name = win::Widen(value.name);
    const std::wstring text = win::Widen(value.text);
    const LSTATUS set =
        value.none ? RegSetValueExW(key.get(), name.c_str(), 0, REG_NONE, nullptr, 0)
                   : RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (set != ERROR_SUCCESS && status == ERROR_SUCCESS) status = set;
  }
  return status;
}

LSTATUS RemoveRegistryKey(const std::string& recordedKey, const std::string& command) {
  const std::wstring key = UnderMachine(recordedKey);
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  if (!command.empty() && DefaultText(HKEY_LOCAL_MACHINE, key + L"\\shell\\open\\command") != win::Widen(command))
    return ERROR_SUCCESS;  // no longer ours: another program took it over
  const std::size_t slash = key.find_last_of(L'\\');
  win::UniqueKey parent;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.substr(0, slash).c_str(), 0,
                    KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | DELETE | kView, parent.put());
  if (Gone(status)) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteTreeW(parent.get(), key.substr(slash + 1).c_str());
  return Gone(status) ? ERROR_SUCCESS : status;
}

LSTATUS RemoveRegistryValue(const std::string& recordedKey, const std::string& name) {
  const std::wstring key = UnderMachine(recordedKey);
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  win::UniqueKey opened;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE | kView, opened.put());
  if (Gone(status)) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteValueW(opened.get(), win::Widen(name).c_str());
  opened.reset();
  if (!Gone(status) && status != ERROR_SUCCESS) return status;
  // An extension's "Open with" list, and the extension's key, that we alone
  // made are left as if we had never been.
  DeleteIfEmpty(key);
  const std::size_t slash = key.find_last_of(L'\\');
  if (slash != std::wstring::npos && key.compare(0, slash, L"Software\\Classes") != 0 &&
      key.compare(0, slash, L"Software") != 0)
    DeleteIfEmpty(key.substr(0, slash));
  return ERROR_SUCCESS;
}

}  // namespace tarni::setup
