// Private memory of each program after start (its window shown and the
// program idle for a moment), against the floor program started the same
// way. Private bytes are the committed memory that belongs to the program
// alone: its heaps, stacks and written data, not the mapped executable and
// system libraries. They are summed over the process's committed private
// regions (VirtualQueryEx): Wine reports no private usage of another process
// through GetProcessMemoryInfo. The working set (resident memory, shared
// pages included) is printed beside it.
//
// Options: --floor EXE --viewer EXE --installer EXE [--rounds N]
// (the viewer runs without a map shell registered, the installer from its
// build folder, without a medium beside it.)
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <string>

#include "bench_common.h"

namespace {

using namespace tarni::bench;

struct Memory {
  double privateKiB = 0, workingSetKiB = 0;
};

double CommittedPrivateKiB(HANDLE process) {
  std::uint64_t bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr;
       VirtualQueryEx(process, address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    if (region.RegionSize == 0) break;
  }
  return bytes / 1024.0;
}

// The program's memory once its window is shown and it has settled.
Memory MemoryAfterStart(const std::wstring& exe, const wchar_t* className) {
  Process program = Launch(exe);
  if (!program) Die("cannot start " + tarni::win::Narrow(exe));
  HWND window = WaitForVisibleWindow(program, className);
  if (!window) Die("no window from " + tarni::win::Narrow(exe));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
  Sleep(500);
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(program.handle(), &counters, sizeof counters)) Die("GetProcessMemoryInfo");
  Memory memory{CommittedPrivateKiB(program.handle()), counters.WorkingSetSize / 1024.0};
  CloseAndWait(program, window);
  return memory;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const int rounds = options.Number(L"rounds", 3);
  const std::wstring floor = options.Text(L"floor"), viewer = options.Text(L"viewer"),
                     installer = options.Text(L"installer");
  Samples floorPrivate, viewerPrivate, installerPrivate, floorSet, viewerSet, installerSet;
  for (int round = 0; round < rounds; ++round) {
    const Memory f = MemoryAfterStart(floor, L"TarniBenchFloor");
    const Memory v = MemoryAfterStart(viewer, L"TfMain");
    const Memory i = MemoryAfterStart(installer, L"TInstallForm");
    floorPrivate.Add(f.privateKiB), floorSet.Add(f.workingSetKiB);
    viewerPrivate.Add(v.privateKiB), viewerSet.Add(v.workingSetKiB);
    installerPrivate.Add(i.privateKiB), installerSet.Add(i.workingSetKiB);
  }
  std::printf("== Memory after start (%d rounds; KiB)\n", rounds);
  PrintFigure("viewer, private", viewerPrivate, "floor program, private", floorPrivate, "KiB");
  PrintFigure("installer, private", installerPrivate, "floor program, private", floorPrivate, "KiB");
  PrintValue("  viewer's own (above the floor)", viewerPrivate.Median() - floorPrivate.Median(), "KiB");
  PrintValue("  installer's own (above the floor)", installerPrivate.Median() - floorPrivate.Median(), "KiB");
  PrintFigure("viewer, working set", viewerSet, "floor program, working set", floorSet, "KiB");
  PrintFigure("installer, working set", installerSet, "floor program, working set", floorSet, "KiB");
  return 0;
}
