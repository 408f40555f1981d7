// The running program's path and folder, the system's folders and registry
// text values, each read through the one growing buffer.
#include "tarni/win/system.h"

#include <cwchar>

namespace tarni::win {
namespace {

// For the folder queries that return the length without the null when the
// text fits, and the size needed with the null when it does not.
template <typename Query>
std::wstring Folder(Query query) {
  return FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
           const UINT n = query(buffer, static_cast<UINT>(capacity));
           return n == 0 ? 0 : n < capacity ? n + 1 : n;
         })
      .value_or(std::wstring());
}

}  // namespace

std::wstring ModulePath(HMODULE module) {
  // GetModuleFileNameW gives no size: a text that filled the buffer may have
  // been cut, so it is asked again with twice the room.
  return FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
           const DWORD n = GetModuleFileNameW(module, buffer, static_cast<DWORD>(capacity));
           return n == 0 ? 0 : n < capacity ? n + 1 : 2 * capacity;
         })
      .value_or(std::wstring());
}

std::wstring ExeFolder() {
  const std::wstring path = ModulePath();
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring TempFolder() {
  // The system's own limit: its temporary folder is at most MAX_PATH long
  // (with the final backslash), so a longer setting names no folder.
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(buffer, n);
}

std::wstring SystemFolder() { return Folder(GetSystemDirectoryW); }

std::wstring WindowsFolder() { return Folder(GetSystemWindowsDirectoryW); }

LSTATUS ReadRegistryText(HKEY key, const wchar_t* subKey, const wchar_t* name, DWORD flags, std::wstring& text,
                         bool whole) {
  // The size first, so that the buffer is large enough from the start: given
  // a buffer too small for an expanded REG_EXPAND_SZ value, Wine's
  // RegGetValueW writes past its end.
  DWORD bytes = 0;
  LSTATUS status = RegGetValueW(key, subKey, name, flags, nullptr, nullptr, &bytes);
  if (status != ERROR_SUCCESS) return status;
  const auto read = FillGrowing(
      [&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
        // Room for a null beyond the capacity: the value may grow between
        // the calls, and RegGetValueW then reports what it needs now.
        bytes = static_cast<DWORD>(capacity * sizeof(wchar_t));
        status = RegGetValueW(key, subKey, name, flags, nullptr, buffer, &bytes);
        if (status == ERROR_MORE_DATA) return bytes / sizeof(wchar_t) + 2;
        if (status != ERROR_SUCCESS) return 0;
        return (whole ? bytes / sizeof(wchar_t) : std::wcslen(buffer)) + 1;
      },
      bytes / sizeof(wchar_t) + 2);
  if (!read) return status == ERROR_SUCCESS ? ERROR_MORE_DATA : status;
  text = *read;
  return ERROR_SUCCESS;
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
