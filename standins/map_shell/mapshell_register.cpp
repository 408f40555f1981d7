// Command-line registration of the stand-in map shell, for scripts (the demo
// prefix of the run command) rather than tests:
//   mapshell-register register [--log FILE] [--withhold ROLES] [--demo] [NAME...]
//   mapshell-register unregister
// The stand-in DLL and server executable are taken from this program's folder.
// --demo adds the bases Новосибирск, Омск and Казань (no Cyrillic needed on
// the command line). Exit code 0 on success.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "mapshell_control.h"
#include "tarni/win/system.h"

namespace {

int Usage() {
  fwprintf(stderr,
           L"usage: mapshell-register register [--log FILE] [--withhold ROLES] [--demo] [NAME...]\n"
           L"       mapshell-register unregister\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  if (command == L"unregister") {
    tarni::mapshell::Unregister();
    tarni::mapshell::ClearSettings();
    return 0;
  }
  if (command != L"register") return Usage();
  tarni::mapshell::Settings settings;
  for (int i = 2; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--log" && i + 1 < argc) {
      settings.logPath = argv[++i];
    } else if (arg == L"--withhold" && i + 1 < argc) {
      settings.withhold.push_back(argv[++i]);
    } else if (arg == L"--demo") {
      settings.bases.insert(settings.bases.end(), {L"\u041D\u043E\u0432\u043E\u0441\u0438\u0431\u0438\u0440\u0441\u043A",
                                                   L"\u041E\u043C\u0441\u043A",
                                                   L"\u041A\u0430\u0437\u0430\u043D\u044C"});
    } else if (arg.rfind(L"--", 0) == 0) {
      return Usage();
    } else {
      settings.bases.push_back(arg);
    }
  }
  const std::wstring folder = tarni::win::ExeFolder();
  if (!tarni::mapshell::Register(folder + L"TarniMapShell.dll", folder + L"TarniShellServer.exe") ||
      !tarni::mapshell::WriteSettings(settings)) {
    fwprintf(stderr, L"mapshell-register: cannot write the registry\n");
    return 1;
  }
  return 0;
}
