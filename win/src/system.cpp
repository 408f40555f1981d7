// The running program's folder and registry text values.
#include "tarni/win/system.h"

#include <vector>

namespace tarni::win {

std::wstring ExeFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path.substr(0, path.find_last_of(L"\\/") + 1);
    }
    path.resize(path.size() * 2);
  }
}

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(buffer, n);
}

LSTATUS ReadRegistryText(HKEY key, const wchar_t* subKey, const wchar_t* name, DWORD flags, std::wstring& text) {
  // The size first, so that the buffer is large enough from the start: given
  // a buffer too small for an expanded REG_EXPAND_SZ value, Wine's
  // RegGetValueW writes past its end.
  DWORD bytes = 0;
  LSTATUS status = RegGetValueW(key, subKey, name, flags, nullptr, nullptr, &bytes);
  if (status != ERROR_SUCCESS) return status;
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2);
  status = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 8 && status == ERROR_MORE_DATA; ++attempt) {
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegGetValueW(key, subKey, name, flags, nullptr, buffer.data(), &bytes);
    // The value may grow between the calls: ask again with what it needs now.
    if (status == ERROR_MORE_DATA) buffer.resize(bytes / sizeof(wchar_t) + 2);
  }
  if (status == ERROR_SUCCESS) text = buffer.data();
  return status;
}

void RestrictDllSearchToSystem() {
  // SetDefaultDllDirectories is looked up: systems without the update that
  // brought it still get the current folder taken out of the search.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
}

}  // namespace tarni::win
