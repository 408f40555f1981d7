// Stand-in for the 2GIS map shell's own executable, the program that an
// installed shell names as its class's LocalServer32. Tests never need it to
// serve objects (the in-process stand-in does that); it only records that it
// was started: "server <command line>" is appended to the stand-in's log when
// one is configured. Exits at once with code 0.
#include <windows.h>

#include <string>

#include "mapshell_control.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  tarni::win::UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, tarni::mapshell::kControlKey, 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS)
    return 0;
  wchar_t log[MAX_PATH * 4] = {};
  DWORD size = sizeof(log) - sizeof(wchar_t);
  if (RegQueryValueExW(key.get(), L"Log", nullptr, nullptr, reinterpret_cast<BYTE*>(log), &size) !=
          ERROR_SUCCESS ||
      !log[0])
    return 0;
  const std::string line =
      tarni::win::Narrow(std::wstring(L"server ") + GetCommandLineW() + L" [live 0]\r\n");
  tarni::win::UniqueHandle file(CreateFileW(log, FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  return 0;
}
