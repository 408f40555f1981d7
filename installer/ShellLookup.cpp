// Shell location lookup: reads the shell class's local-server registration.
#include "ShellLookup.h"

#include <windows.h>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

constexpr wchar_t kServerKey[] = L"CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32";

// One value as text; REG_EXPAND_SZ comes back expanded.
install::RegistryText ReadText(HKEY key, const wchar_t* name) {
  std::wstring text;
  const LSTATUS status = win::ReadRegistryText(key, nullptr, name, RRF_RT_REG_SZ, text);
  if (status == ERROR_SUCCESS) return {install::ValueKind::Text, win::Narrow(text)};
  if (status == ERROR_UNSUPPORTED_TYPE) return {install::ValueKind::Other, {}};
  return {install::ValueKind::Missing, {}};
}

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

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
