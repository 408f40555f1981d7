// The running program's path and folder, the system's folders and registry
// text values, each read through the one growing buffer.
#include "tarni/win/system.h"

#include <delayimp.h>

#include <cstring>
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

namespace {

// Set once RestrictDllSearchToSystem has run: whether the default search is
// the system folder alone (SetDefaultDllDirectories), and whether the
// delay-loaded DLLs are to come from the system folder by their full path.
bool systemSearchOnly = false;
bool delayLoadsFromSystem = false;

}  // namespace

HMODULE LoadSystemLibrary(const char* name) {
  // A bare file name only: never a path of any kind.
  if (!name || !*name || std::strpbrk(name, "\\/:")) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  std::wstring path = folder + L'\\';
  for (const char* c = name; *c; ++c) path += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  // The DLL's own imports: from the system folder alone where the default
  // search is that; otherwise from the DLL's folder (the system folder)
  // first, never from the program's.
  return LoadLibraryExW(path.c_str(), nullptr, systemSearchOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::wstring FinalPathOf(HANDLE item) {
  // The call answers the length without its null when the text fits, and
  // the size it needs with its null when it does not.
  auto path = FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
    const DWORD n =
        GetFinalPathNameByHandleW(item, buffer, static_cast<DWORD>(capacity), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return n == 0 ? 0 : n < capacity ? n + 1 : n;
  });
  if (!path) return {};
  if (path->rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path->substr(8);
  if (path->rfind(L"\\\\?\\", 0) == 0) return path->substr(4);
  return *path;
}

void RestrictDllSearchToSystem() {
  // SetDefaultDllDirectories is looked up: systems without the update that
  // brought it still get the current folder taken out of the search, and
  // the delay-loaded DLLs by their full path in the system folder (the
  // loading hook below), so that the program's own folder is never searched
  // for them. Some, bcrypt.dll among them, are no known system DLLs: they
  // are loaded so on every system.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  systemSearchOnly = set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
  delayLoadsFromSystem = true;
}

}  // namespace tarni::win

namespace {

// The delay-load helper asks before it loads a DLL by its bare name (with
// the default search, which on an older system begins in the program's
// folder). Once the search is restricted, the DLL comes from the system
// folder by its full path instead; when it is not there, the helper's own
// failure is raised rather than letting it search further.
FARPROC WINAPI LoadDelayedFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !tarni::win::delayLoadsFromSystem || !info) return nullptr;
  if (HMODULE module = tarni::win::LoadSystemLibrary(info->szDll)) return reinterpret_cast<FARPROC>(module);
  info->dwLastError = GetLastError();
  ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(info);
  RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
  return nullptr;
}

}  // namespace

// Read by the delay-load helper (delayimp.h); this definition takes the
// place of the runtime library's empty one.
extern "C" PfnDliHook __pfnDliNotifyHook2 = LoadDelayedFromSystemFolder;
