// Stand-in for the 2GIS map shell's executable, the program that the shell's
// COM class names as its local server. The stand-in shell package installs it
// and registers it; the installer is expected to start it once after a
// successful installation and to wait until it ends.
//
// Every start appends "start <command line>" and "folder <working folder>"
// to "standin_shell.log" beside the executable, and every end appends "end". The program shows a small window
// of class "TarniStandinShell" and ends when that window is closed, or after
// TARNI_STANDIN_SHELL_MS milliseconds (default 20000), so that it never
// outlives a test.
//
// Started by COM ("-Embedding") it is the shell class's local server instead
// (local_server.h) and shows no window; it then records "round trips <n>",
// the calls that reached it from other processes, before "end".
#include <windows.h>

#include <cstdlib>
#include <string>

#include "local_server.h"
#include "shell_objects.h"
#include "tarni/win/system.h"

namespace {

std::wstring LogPath() { return tarni::win::ExeFolder() + L"standin_shell.log"; }

void Record(const std::wstring& line) { standin::AppendLine(LogPath(), line); }

UINT Lifetime() {
  wchar_t value[32];
  const DWORD n = GetEnvironmentVariableW(L"TARNI_STANDIN_SHELL_MS", value, static_cast<DWORD>(std::size(value)));
  if (n > 0 && n < std::size(value)) {
    const long ms = wcstol(value, nullptr, 10);
    if (ms > 0 && ms <= 120000) return static_cast<UINT>(ms);
  }
  return 20000;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Record(std::wstring(L"start ") + GetCommandLineW());
  wchar_t folder[MAX_PATH * 4] = L"";
  GetCurrentDirectoryW(static_cast<DWORD>(std::size(folder)), folder);
  Record(std::wstring(L"folder ") + folder);
  if (standin::StartedByCom(GetCommandLineW())) {
    unsigned long roundTrips = 0;
    const int code = standin::ServeShellClass(roundTrips);
    Record(L"round trips " + std::to_wstring(roundTrips));
    Record(L"end");
    return code;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TarniStandinShell";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Stand-in map shell", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                10, 10, 240, 80, nullptr, nullptr, instance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, 1, Lifetime(), nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  Record(L"end");
  return 0;
}
