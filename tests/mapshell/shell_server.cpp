// Stand-in for the 2GIS map shell's own executable, the program that an
// installed shell names as its class's LocalServer32.
//
// Started by a user or a program (no "-Embedding"), it only records that it
// was started: "server <command line>" is appended to the stand-in's log when
// one is configured, and it exits at once with code 0.
//
// Started by COM for a client that asked for a local server ("-Embedding", as
// COM starts every LocalServer32), it is the shell's automation server in a
// process of its own, as the real shell is: it serves the stand-in objects of
// TarniMapShell.dll (from its own folder) across processes, through the
// proxy/stub library TarniShellProxy.dll, in a single-threaded apartment. It
// counts every call that reaches it from another process (method calls and
// COM's own remote releases and interface queries alike, each one round trip)
// and, when the client has let go of every object, logs "server round trips
// N" and exits.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>

#include <string>

#include "GrymCore_TLB.h"
#include "mapshell_control.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

// The client never connected: give up after this long.
constexpr ULONGLONG kIdleLimitMs = 30000;
constexpr UINT kPollMs = 10;

void AppendToLog(const std::wstring& line) {
  const std::wstring log = tarni::mapshell::ReadSettings().logPath;
  if (log.empty()) return;
  const std::string utf8 = tarni::win::Narrow(line + L" [live 0]\r\n");
  tarni::win::UniqueHandle file(CreateFileW(log.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// COM's window of this thread's apartment, through which calls from other
// processes are delivered.
bool IsApartmentWindow(HWND window) {
  static HWND known = nullptr;
  if (window == known) return true;
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring(name) != L"OleMainThreadWndClass") return false;
  known = window;
  return true;
}

bool StartedByCom(const std::wstring& commandLine) {
  return commandLine.find(L"-Embedding") != std::wstring::npos ||
         commandLine.find(L"/Embedding") != std::wstring::npos;
}

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using ObjectCounts = void(STDAPICALLTYPE*)(long*, long*);

int Serve() {
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  if (FAILED(apartment.result())) return 1;
  HMODULE objects = LoadLibraryW((tarni::win::ExeFolder() + L"TarniMapShell.dll").c_str());
  if (!objects) return 2;
  auto getClassObject = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(objects, "DllGetClassObject")));
  auto objectCounts = reinterpret_cast<ObjectCounts>(
      reinterpret_cast<void*>(GetProcAddress(objects, "StandInObjectCounts")));
  if (!getClassObject || !objectCounts) return 2;
  IUnknown* factory = nullptr;
  if (FAILED(getClassObject(grym::CLSID_ShellApplication, IID_IUnknown, reinterpret_cast<void**>(&factory))))
    return 3;
  DWORD cookie = 0;
  const HRESULT registered = CoRegisterClassObject(grym::CLSID_ShellApplication, factory,
                                                   CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();
  if (FAILED(registered)) return 4;

  // Serve until every object handed out has been let go of. Each call from
  // another process reaches this single-threaded apartment as a message to
  // COM's apartment window: those are counted.
  const ULONGLONG start = GetTickCount64();
  SetTimer(nullptr, 0, kPollMs, nullptr);
  long calls = 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && !message.hwnd) {
      long live = 0, created = 0;
      objectCounts(&live, &created);
      if ((created > 0 && live == 0) || (created == 0 && GetTickCount64() - start > kIdleLimitMs)) break;
      continue;
    }
    if (message.hwnd && message.message >= WM_USER && IsApartmentWindow(message.hwnd)) ++calls;
    DispatchMessageW(&message);
  }
  CoRevokeClassObject(cookie);
  AppendToLog(L"server round trips " + std::to_wstring(calls));
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring commandLine = GetCommandLineW();
  AppendToLog(L"server " + commandLine);
  return StartedByCom(commandLine) ? Serve() : 0;
}
