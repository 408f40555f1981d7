// Command-line registration of the stand-in map shell, for scripts (the demo
// prefix of the run command) rather than tests:
//   mapshell-register register [--local] [--log FILE] [--withhold ROLES] [--demo] [NAME...]
//   mapshell-register unregister
// The stand-in DLL, proxy/stub library and server executable are taken from
// this program's folder. --local registers the server executable as the
// class's only server (objects served from a process of their own, as by the
// real shell) together with the proxy/stub library.
// --demo adds the bases Новосибирск, Омск and Казань (no Cyrillic needed on
// the command line). Exit code 0 on success.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "mapshell_control.h"

namespace {

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

int Usage() {
  fwprintf(stderr,
           L"usage: mapshell-register register [--local] [--log FILE] [--withhold ROLES] [--demo] [NAME...]\n"
           L"       mapshell-register unregister\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  const std::wstring folder = OwnFolder();
  if (command == L"unregister") {
    tarni::mapshell::Unregister();
    tarni::mapshell::UnregisterProxy(folder + L"TarniShellProxy.dll");
    tarni::mapshell::ClearSettings();
    return 0;
  }
  if (command != L"register") return Usage();
  tarni::mapshell::Settings settings;
  bool local = false;
  for (int i = 2; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--local") {
      local = true;
    } else if (arg == L"--log" && i + 1 < argc) {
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
  const bool registered =
      local ? tarni::mapshell::RegisterLocalServer(folder + L"TarniShellServer.exe", folder + L"TarniShellProxy.dll")
            : tarni::mapshell::Register(folder + L"TarniMapShell.dll", folder + L"TarniShellServer.exe");
  if (!registered ||
      !tarni::mapshell::WriteSettings(settings)) {
    fwprintf(stderr, L"mapshell-register: cannot write the registry\n");
    return 1;
  }
  return 0;
}
