// The stand-in shell as a COM local server. Its bases are what the stand-in
// city packages installed: every "*.txt" file in "<Program Files>\Tarni
// Stand-in Bases" holds one base name (UTF-8), listed in file name order. Its
// calls are logged to "standin_shell_calls.log" beside the executable, in the
// stand-in map shell's log format (standins/map_shell/README.md), unless a file
// "standin_shell_calls.off" lies beside the executable (the start benchmark
// times the viewer without the cost of the log). Its delays, before it
// registers its class and per call, are the stand-in map shell's settings
// (StartDelayMs, CallDelayMs in HKCU\Software\TarniTests\MapShell). It
// counts the calls that reach it from other processes: each is a message to
// the apartment's COM window.
#include "local_server.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "GrymCore_TLB.h"
#include "shell_objects.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace standin {
namespace {

// How long the server stays up with no object alive, from its start or from
// the last object's end (the viewer connects afresh for each operation).
constexpr ULONGLONG kIdleMs = 30000;
constexpr UINT_PTR kIdleTimer = 1;

std::wstring BasesFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\Tarni Stand-in Bases\\";
}

std::wstring FirstLine(const std::wstring& path) {
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  char buffer[1024];
  DWORD read = 0;
  if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return {};
  std::string text(buffer, read);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  text = text.substr(0, text.find_first_of("\r\n"));
  return tarni::win::Widen(text);
}

std::vector<std::wstring> InstalledBases() {
  const std::wstring folder = BasesFolder();
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW data;
  if (const tarni::win::UniqueFind find{FindFirstFileW((folder + L"*.txt").c_str(), &data)}) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
  }
  std::sort(files.begin(), files.end());
  std::vector<std::wstring> bases;
  for (const std::wstring& file : files) {
    std::wstring name = FirstLine(folder + file);
    if (!name.empty() && std::find(bases.begin(), bases.end(), name) == bases.end()) bases.push_back(std::move(name));
  }
  return bases;
}

std::shared_ptr<const Config> LoadInstalled() {
  Config config;
  config.bases = InstalledBases();
  config.callDelayMs = tarni::mapshell::ReadSettings().callDelayMs;
  const std::wstring folder = tarni::win::ExeFolder();
  if (GetFileAttributesW((folder + L"standin_shell_calls.off").c_str()) == INVALID_FILE_ATTRIBUTES)
    config.logPath = folder + L"standin_shell_calls.log";
  return std::make_shared<const Config>(std::move(config));
}

// Whether the message goes to the window through which COM delivers the
// calls of other processes to this apartment.
bool ToComWindow(HWND window) {
  if (!window) return false;
  wchar_t name[64] = {};
  return GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 &&
         wcscmp(name, L"OleMainThreadWndClass") == 0;
}

}  // namespace

bool StartedByCom(const std::wstring& commandLine) {
  std::wstring lower = commandLine;
  CharLowerW(lower.data());
  return lower.find(L"-embedding") != std::wstring::npos || lower.find(L"/embedding") != std::wstring::npos;
}

int ServeShellClass(unsigned long& roundTrips) {
  roundTrips = 0;
  const tarni::win::ComApartment apartment;
  if (FAILED(apartment.result())) return 1;
  int code = 1;
  // A shell that is slow to start: COM holds its client until the class is
  // registered.
  if (const DWORD delay = tarni::mapshell::ReadSettings().startDelayMs) Sleep(delay);
  if (IClassFactory* factory = NewClassFactory(LoadInstalled)) {
    DWORD cookie = 0;
    if (SUCCEEDED(CoRegisterClassObject(grym::CLSID_ShellApplication, factory, CLSCTX_LOCAL_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie))) {
      // Calls arrive as messages of this apartment; a thread timer checks
      // whether the server is still needed.
      SetTimer(nullptr, kIdleTimer, 250, nullptr);
      ULONGLONG lastBusy = GetTickCount64();
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
          const ULONGLONG now = GetTickCount64();
          if (LiveObjects() > 0)
            lastBusy = now;
          else if (now - lastBusy > kIdleMs)
            break;
          continue;
        }
        if (ToComWindow(msg.hwnd)) ++roundTrips;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      CoRevokeClassObject(cookie);
      code = 0;
    }
    factory->Release();
  }
  return code;
}

}  // namespace standin
