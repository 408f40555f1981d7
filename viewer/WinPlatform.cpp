// Wide Windows API behind the viewer's platform interface; paths cross it as
// UTF-8 so that Cyrillic folders work.
#include "WinPlatform.h"

#include <shellapi.h>

#include "tarni/viewer/shell_open.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::viewer {

using tarni::win::Narrow;
using tarni::win::UniqueHandle;
using tarni::win::UniqueKey;
using tarni::win::Widen;

std::string WinPlatform::ExeFolder() const { return Narrow(tarni::win::ExeFolder()); }

std::string WinPlatform::TempFolder() const { return Narrow(tarni::win::TempFolder()); }

namespace {

// Writes all the bytes at the file's current place.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WinPlatform::WriteWholeFile(const std::string& path, std::string_view bytes) {
  UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const bool ok = WriteAll(file.get(), bytes);
  return CloseHandle(file.release()) && ok;
}

bool WinPlatform::RewriteFile(const std::string& path, std::string_view bytes) {
  const std::wstring widePath = Widen(path);
  // The data only: GENERIC_WRITE would ask for the attributes as well, which
  // a standard user is not given on an installed file. SetEndOfFile needs no
  // more than this.
  constexpr DWORD kAccess = FILE_WRITE_DATA;
  constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  UniqueHandle file(CreateFileW(widePath.c_str(), kAccess, kSharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file && GetLastError() == ERROR_FILE_NOT_FOUND)
    file.reset(CreateFileW(widePath.c_str(), kAccess, kSharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
  if (!file) return false;
  // Over the old bytes from the start, then cut to the new length: a reader
  // may catch the new bytes before an older file's tail, never an empty file.
  const bool ok = WriteAll(file.get(), bytes) && SetEndOfFile(file.get());
  return CloseHandle(file.release()) && ok;
}

std::string WinPlatform::ReadUserRegistryText(const std::string& key, const std::string& value) const {
  std::wstring keyPath = Widen(key);
  while (!keyPath.empty() && keyPath.back() == L'\\') keyPath.pop_back();
  // Read as stored: an expandable value is not expanded.
  std::wstring text;
  if (tarni::win::ReadRegistryText(HKEY_CURRENT_USER, keyPath.c_str(), Widen(value).c_str(),
                                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, text) != ERROR_SUCCESS)
    return {};
  return Narrow(text);
}

bool WinPlatform::WriteUserRegistryText(const std::string& key, const std::string& value, const std::string& text) {
  UniqueKey opened;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.put(),
                      nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring wide = Widen(text);
  return RegSetValueExW(opened.get(), Widen(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WinPlatform::StartProcess(const std::string& commandLine) {
  std::wstring mutableLine = Widen(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process))
    return false;
  // Not waited for: both handles are closed at once.
  UniqueHandle thread(process.hThread), child(process.hProcess);
  return true;
}

bool WinPlatform::ShellOpen(const std::string& target) {
  // Shown normally: the user asked to see the map.
  const HINSTANCE result =
      ShellExecuteW(owner_, L"open", Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return tarni::viewer::ShellOpenSucceeded(reinterpret_cast<INT_PTR>(result));
}

std::string WinPlatform::DecimalSeparator() const {
  wchar_t buffer[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) == 0) return ".";
  return Narrow(buffer);
}

}  // namespace tarni::viewer
