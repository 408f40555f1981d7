// Command-line setup of the recorders for scripts (the demo prefix of the run
// command), not for tests:
//   recorders-register register --demo   Google Earth's AppPath names this
//       folder (googleearth.exe); browser-recorder.exe opens .kml, .html,
//       http and https
//   recorders-register unregister        undoes that (http and https go back
//       to Wine's winebrowser)
// Each recorder writes its command line to "<name>.cmdline" next to itself.
#include <windows.h>

#include <cstdio>
#include <string>

#include "recorders_control.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"

namespace {

void ResetScheme(const wchar_t* scheme) {
  const std::wstring path = std::wstring(scheme) + L"\\shell\\open\\command";
  tarni::win::UniqueKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | KEY_WRITE, key.put()) != ERROR_SUCCESS)
    return;
  wchar_t value[2048] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  if (!wcsstr(value, L"browser-recorder.exe")) return;
  const std::wstring wine = L"\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"";
  RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wine.c_str()),
                 static_cast<DWORD>((wine.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"unregister") {
    tarni::recorders::ClearGoogleEarth();
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".kml");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".html");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, tarni::recorders::kRecorderProgId);
    ResetScheme(L"http");
    ResetScheme(L"https");
    return 0;
  }
  if (command != L"register" || argc != 3 || std::wstring(argv[2]) != L"--demo") {
    fwprintf(stderr, L"usage: recorders-register register --demo | unregister\n");
    return 2;
  }
  const std::wstring folder = tarni::win::ExeFolder();
  tarni::recorders::HandlerRegistration handlers;
  const bool ok =
      tarni::recorders::SetGoogleEarth(folder, std::nullopt) &&
      handlers.Register(folder + L"browser-recorder.exe", {L".kml", L".html", L"http", L"https"});
  handlers.Keep();
  if (!ok) fwprintf(stderr, L"recorders-register: cannot write the registry\n");
  return ok ? 0 : 1;
}
