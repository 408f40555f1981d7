// Time to visible window of several builds side by side: the floor program
// and any number of viewer builds (a change and the build before it), each
// started and timed as the start benchmark does (from process creation until
// its window is visible, polled every millisecond), in rotating order round
// by round, so that a change's gain is measured against the build before it
// in the same rounds rather than across runs on a machine whose load drifts.
// The first program is the baseline of every ratio.
//
// Usage: TarniBenchStartSideBySide --rounds N --floor EXE --viewer EXE [--viewer EXE ...]
// (each --viewer names a build whose window has the class TfMain).
#include <windows.h>

#include <string>
#include <vector>

#include "bench_common.h"

namespace {

using namespace tarni::bench;

struct Program {
  std::wstring exe;
  const wchar_t* className;
  Samples visible;
};

double TimeVisible(const Program& program) {
  Process process = Launch(program.exe);
  const double start = NowMs();
  if (!process) Die("cannot start " + tarni::win::Narrow(program.exe));
  HWND window = WaitForVisibleWindow(process, program.className);
  const double visible = NowMs() - start;
  if (!window) Die("no window from " + tarni::win::Narrow(program.exe));
  // Let the start finish (painting, the viewer's reading thread) before the
  // next program starts, as the start benchmark does while it asks for the
  // status.
  Sleep(300);
  CloseAndWait(process, window);
  return visible;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = 21;
  std::vector<Program> programs;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring name = argv[i], value = argv[i + 1];
    if (name == L"--rounds") rounds = std::stoi(value);
    else if (name == L"--floor") programs.insert(programs.begin(), {value, L"TarniBenchFloor", {}});
    else if (name == L"--viewer") programs.push_back({value, L"TfMain", {}});
    else Die("unknown option " + tarni::win::Narrow(name));
  }
  if (programs.size() < 2 || programs.front().className != std::wstring(L"TarniBenchFloor"))
    Die("--floor EXE and at least one --viewer EXE");

  // One start of each first: the files are then in the page cache.
  for (const Program& program : programs) TimeVisible(program);
  const std::size_t n = programs.size();
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < n; ++k) {
      Program& program = programs[(k + round) % n];
      program.visible.Add(TimeVisible(program));
    }

  std::printf("== Time to visible window side by side (%d rounds, rotating order)\n", rounds);
  const Program& floor = programs.front();
  for (std::size_t i = 1; i < n; ++i) {
    const std::string name = tarni::win::Narrow(programs[i].exe.substr(programs[i].exe.find_last_of(L"\\/") + 1));
    PrintFigure(name.c_str(), programs[i].visible, "floor program start", floor.visible, "ms");
    if (i > 1) {
      const std::string before = tarni::win::Narrow(programs[1].exe.substr(programs[1].exe.find_last_of(L"\\/") + 1));
      PrintFigure(name.c_str(), programs[i].visible, before.c_str(), programs[1].visible, "ms");
    }
  }
  return 0;
}
