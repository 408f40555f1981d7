// Wide Windows API behind the viewer's platform interface; paths cross it as
// UTF-8 so that Cyrillic folders work.
#include "WinPlatform.h"

#include <shellapi.h>

#include <vector>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace lokamir {

using tarni::win::Narrow;
using tarni::win::UniqueHandle;
using tarni::win::UniqueKey;
using tarni::win::Widen;

std::string WinPlatform::ExeFolder() const {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      return Narrow(path.substr(0, path.find_last_of(L"\\/") + 1));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string WinPlatform::TempFolder() const {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  return Narrow(std::wstring_view(buffer, length));
}

bool WinPlatform::WriteWholeFile(const std::string& path, std::string_view bytes) {
  UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    DWORD written = 0;
    ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written > 0;
    bytes.remove_prefix(written);
  }
  return CloseHandle(file.release()) && ok;
}

std::string WinPlatform::ReadUserRegistryText(const std::string& key, const std::string& value) const {
  std::wstring keyPath = Widen(key);
  while (!keyPath.empty() && keyPath.back() == L'\\') keyPath.pop_back();
  UniqueKey handle;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, handle.put()) != ERROR_SUCCESS)
    return {};
  const std::wstring name = Widen(value);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                       &size) != ERROR_SUCCESS)
    return {};
  std::wstring text(buffer.data(), size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return Narrow(text);
}

bool WinPlatform::StartProcess(const std::string& commandLine) {
  std::wstring mutableLine = Widen(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool WinPlatform::ShellOpen(const std::string& target) {
  // Shown normally: the user asked to see the map.
  const HINSTANCE result =
      ShellExecuteW(owner_, L"open", Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string WinPlatform::DecimalSeparator() const {
  wchar_t buffer[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) == 0) return ".";
  return Narrow(buffer);
}

}  // namespace lokamir
