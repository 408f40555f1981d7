// Copy with time and attributes; desktop shortcut through IShellLinkW.
#include "Deployment.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <vector>

#include "tarni/install/deployment.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

using Message = std::string (*)(std::string_view, std::string_view);

[[noreturn]] void Fail(Message message, const std::wstring& path, DWORD error) {
  throw CopyError(message(win::Narrow(path), win::Narrow(win::SystemErrorText(error))));
}

// The last-write time as the DOS date-time form carries it: local time to
// two seconds.
bool ToDosPrecision(const FILETIME& utc, FILETIME& out) {
  FILETIME local;
  WORD date = 0, time = 0;
  FILETIME roundedLocal;
  return FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &date, &time) &&
         DosDateTimeToFileTime(date, time, &roundedLocal) && LocalFileTimeToFileTime(&roundedLocal, &out);
}

}  // namespace

void CopyFileWithTime(const std::wstring& source, const std::wstring& destination) {
  {
    win::UniqueHandle in(
        CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) Fail(install::CannotOpenMessage, source, GetLastError());
    // A read-only file is never replaced (some file systems would let
    // CREATE_ALWAYS truncate it regardless of the attribute).
    const DWORD existing = GetFileAttributesW(destination.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
      Fail(install::CannotCreateMessage, destination, ERROR_ACCESS_DENIED);
    win::UniqueHandle out(CreateFileW(destination.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) Fail(install::CannotCreateMessage, destination, GetLastError());

    std::vector<char> buffer(64 * 1024);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
        Fail(install::CannotReadMessage, source, GetLastError());
      if (got == 0) break;
      DWORD put = 0;
      if (!WriteFile(out.get(), buffer.data(), got, &put, nullptr) || put != got)
        Fail(install::CannotWriteMessage, destination, GetLastError());
    }
    FILETIME written, carried;
    if (GetFileTime(in.get(), nullptr, nullptr, &written) && ToDosPrecision(written, carried))
      SetFileTime(out.get(), nullptr, nullptr, &carried);
  }  // destination closed, then source
  const DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // Read-only is not carried: files from a CD are read-only, and the
    // viewer rewrites Tarni.bin and a later deployment replaces every file.
    DWORD carried = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesW(destination.c_str(), carried ? carried : FILE_ATTRIBUTE_NORMAL);
  }
}

std::wstring DesktopFolder(HWND owner) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DESKTOPDIRECTORY, &list)) || !list) return {};
  wchar_t path[MAX_PATH] = L"";
  const BOOL named = SHGetPathFromIDListW(list, path);
  CoTaskMemFree(list);
  return named ? std::wstring(path) : std::wstring();
}

void SaveDesktopShortcut(HWND owner, const std::wstring& target) {
  const auto file = install::ShortcutPath(win::Narrow(DesktopFolder(owner)));
  if (!file) return;  // never into whatever the current folder is
  win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return;
  link->SetPath(target.c_str());
  link->SetDescription(win::Widen(install::kShortcutDescription).c_str());
  Microsoft::WRL::ComPtr<IPersistFile> persist;
  if (FAILED(link.As(&persist))) return;
  persist->Save(win::Widen(*file).c_str(), TRUE);
}

}  // namespace tarni::installer
