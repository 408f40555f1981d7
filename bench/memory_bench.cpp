// Private memory of each program after start (its window shown and the
// program idle for a moment), against the floor program started the same
// way. Private bytes are what the program itself commits: its heap, stacks
// and written data, not the shared system libraries.
//
// Options: --floor EXE --viewer EXE --installer EXE [--rounds N]
// (the viewer runs without a map shell registered, the installer from its
// build folder, without a medium beside it.)
#include <windows.h>
#include <psapi.h>

#include <string>

#include "bench_common.h"

namespace {

using namespace tarni::bench;

// Private bytes (KiB) of the program once its window is shown and it has
// settled.
double PrivateKiB(const std::wstring& exe, const wchar_t* className) {
  Program program = Program::Start(exe);
  if (!program) Die("cannot start " + tarni::win::Narrow(exe));
  HWND window = WaitForVisibleWindow(program, className);
  if (!window) Die("no window from " + tarni::win::Narrow(exe));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
  Sleep(500);
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(program.handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    Die("GetProcessMemoryInfo");
  CloseAndWait(program, window);
  return counters.PrivateUsage / 1024.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const int rounds = options.Number(L"rounds", 3);
  const std::wstring floor = options.Text(L"floor"), viewer = options.Text(L"viewer"),
                     installer = options.Text(L"installer");
  Samples floorKiB, viewerKiB, installerKiB;
  for (int round = 0; round < rounds; ++round) {
    floorKiB.Add(PrivateKiB(floor, L"TarniBenchFloor"));
    viewerKiB.Add(PrivateKiB(viewer, L"TfMain"));
    installerKiB.Add(PrivateKiB(installer, L"TInstallForm"));
  }
  std::printf("== Private memory after start (%d rounds; KiB)\n", rounds);
  PrintFigure("viewer (Lokamir.exe)", viewerKiB, "floor program", floorKiB, "KiB");
  PrintFigure("installer (Installer.exe)", installerKiB, "floor program", floorKiB, "KiB");
  return 0;
}
