// Shell location lookup: reads the shell class's local-server registration.
#include "ShellLookup.h"

#include <windows.h>

#include <vector>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

constexpr wchar_t kServerKey[] = L"CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32";

// One value as text; REG_EXPAND_SZ comes back expanded, and RegGetValueW
// guarantees the terminator even when the stored data lacks it.
install::RegistryText ReadText(HKEY key, const wchar_t* name) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes);
    if (status == ERROR_SUCCESS) return {install::ValueKind::Text, win::Narrow(buffer.data())};
    if (status == ERROR_MORE_DATA) {
      buffer.resize(bytes / sizeof(wchar_t) + 2);
      continue;
    }
    if (status == ERROR_UNSUPPORTED_TYPE) return {install::ValueKind::Other, {}};
    return {install::ValueKind::Missing, {}};
  }
  return {install::ValueKind::Missing, {}};
}

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring InstallerFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

install::LookupResult LookUpShell() {
  const install::FileExists exists = [](const std::string& path) { return IsExistingFile(win::Widen(path)); };
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ | view, key.put()) != ERROR_SUCCESS)
      continue;
    install::LookupResult result = install::ResolveServerPath(ReadText(key.get(), L"ServerExecutable"),
                                                              ReadText(key.get(), nullptr), exists);
    if (result.outcome != install::LookupOutcome::NotInstalled) return result;
  }
  return {};
}

}  // namespace tarni::installer
