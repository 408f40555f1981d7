// Viewer start: from process creation until the main window is shown with
// the installed-base table loaded (the table is read in the window's
// creation handler, before the window is first shown), against the floor
// program started the same way. The map shell is the stand-in registered as
// the class's local server only, so the viewer reaches it in a process of its
// own, as it reaches the real shell; it reports `--bases` bases.
//
// Rounds alternate floor, viewer with the shell not running (COM starts the
// server), and viewer with the shell already running (this program holds an
// application object), so that the machine's drift touches all alike. Then:
// - phases, through the viewer's own shell client compiled in: connecting to
//   a shell that is not running, and LoadInstalledBases with it running;
// - counts from the stand-in's log: COM calls, releases and the calls that
//   reached the server process (cross-process round trips), at 0 and at
//   `--bases` bases; per base is the difference divided by the bases.
//
// Options: --viewer EXE --floor EXE --server EXE --proxy DLL --scratch FOLDER
//          [--rounds N] [--bases N]
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "ShellClient.h"
#include "bench_common.h"
#include "mapshell_control.h"

namespace {

using namespace tarni::bench;
namespace mapshell = tarni::mapshell;

constexpr wchar_t kServerExeName[] = L"TarniShellServer.exe";

// Waits until no stand-in server process is left (a server ends once its
// client has let go of every object).
bool WaitForServersGone(DWORD timeoutMs = 20000) {
  const double end = NowMs() + timeoutMs;
  for (;;) {
    tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    bool any = false;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
      if (_wcsicmp(entry.szExeFile, kServerExeName) == 0) any = true;
    if (!any) return true;
    if (NowMs() > end) return false;
    Sleep(5);
  }
}

// Starts the program, waits for its window, closes it; the time to the window.
double TimeStart(const std::wstring& exe, const wchar_t* className) {
  Program program = Program::Start(exe);
  const double start = NowMs();
  if (!program) Die("cannot start " + tarni::win::Narrow(exe));
  HWND window = WaitForVisibleWindow(program, className);
  const double shown = NowMs() - start;
  if (!window) Die("no window from " + tarni::win::Narrow(exe));
  CloseAndWait(program, window);
  return shown;
}

std::vector<std::wstring> BaseNames(int count) {
  std::vector<std::wstring> names;
  for (int i = 1; i <= count; ++i) names.push_back(L"\u0413\u043E\u0440\u043E\u0434 " + std::to_wstring(i));
  return names;
}

// An application object held by this program: the shell stays running.
class RunningShell {
 public:
  RunningShell() {
    CoCreateInstance(grym::CLSID_ShellApplication, nullptr, CLSCTX_LOCAL_SERVER, grym::IID_IShellApplication,
                     reinterpret_cast<void**>(app_.ReleaseAndGetAddressOf()));
    if (!app_) Die("the stand-in shell did not start as a local server");
  }

  // Milliseconds per call of one base entry's method 1, over `calls` calls:
  // the cost of one cross-process round trip.
  double TimeOneCall(int calls) {
    Microsoft::WRL::ComPtr<grym::IBaseList> list;
    Microsoft::WRL::ComPtr<grym::IBaseEnumerator> enumerator;
    Microsoft::WRL::ComPtr<grym::IBaseEntry> entry;
    app_->GetBaseList(list.ReleaseAndGetAddressOf());
    if (list) list->GetEnumerator(enumerator.ReleaseAndGetAddressOf());
    if (enumerator) enumerator->Next(entry.ReleaseAndGetAddressOf());
    if (!entry) Die("no base entry from the stand-in shell");
    const double t0 = NowMs();
    for (int i = 0; i < calls; ++i) {
      tarni::win::UniqueBstr name;
      entry->GetName(name.put());
    }
    return (NowMs() - t0) / calls;
  }

 private:
  Microsoft::WRL::ComPtr<grym::IShellApplication> app_;
};

struct Counts {
  long calls = 0, releases = 0, roundTrips = -1;
};

Counts CountOneStart(const std::wstring& viewer, const std::wstring& log, int bases) {
  DeleteFileW(log.c_str());
  mapshell::Settings settings;
  settings.bases = BaseNames(bases);
  settings.logPath = log;
  mapshell::WriteSettings(settings);
  TimeStart(viewer, L"TfMain");
  if (!WaitForServersGone()) Die("the stand-in server did not end");
  Counts counts;
  for (const auto& line : mapshell::ReadLog(log)) {
    if (line.text.rfind(L"server round trips ", 0) == 0)
      counts.roundTrips = std::stol(line.text.substr(19));
    else if (line.text.rfind(L"server ", 0) == 0)
      continue;
    else if (line.text.rfind(L"free ", 0) == 0)
      ++counts.releases;
    else
      ++counts.calls;
  }
  return counts;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const std::wstring viewer = options.Text(L"viewer"), floor = options.Text(L"floor");
  const std::wstring scratch = options.Text(L"scratch");
  const int rounds = options.Number(L"rounds", 7), bases = options.Number(L"bases", 101);

  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  const auto registerShell = [&] {
    if (!mapshell::RegisterLocalServer(options.Text(L"server"), options.Text(L"proxy")))
      Die("cannot register the stand-in shell as a local server");
  };
  registerShell();
  mapshell::Settings settings;
  settings.bases = BaseNames(bases);
  mapshell::WriteSettings(settings);
  WaitForServersGone();

  // One start of each first: the files are then in the page cache for all
  // measured rounds alike.
  TimeStart(floor, L"TarniBenchFloor");
  TimeStart(viewer, L"TfMain");
  WaitForServersGone();

  Samples floorStart, coldStart, warmStart, noShellStart, connect, load, oneCall;
  for (int round = 0; round < rounds; ++round) {
    floorStart.Add(TimeStart(floor, L"TarniBenchFloor"));
    mapshell::Unregister();
    noShellStart.Add(TimeStart(viewer, L"TfMain"));
    registerShell();
    coldStart.Add(TimeStart(viewer, L"TfMain"));
    if (!WaitForServersGone()) Die("the stand-in server did not end");
    {
      RunningShell shell;
      warmStart.Add(TimeStart(viewer, L"TfMain"));
      // The viewer's own client code, shell running: the enumeration alone.
      lokamir::InstalledBaseTable table;
      const double t0 = NowMs();
      lokamir::LoadInstalledBases(table);
      load.Add(NowMs() - t0);
      if (bases > 0 && table[std::min<std::size_t>(bases, table.size()) - 1].Name.empty())
        Die("the table was not filled");
      if (bases > 0) oneCall.Add(shell.TimeOneCall(100));
    }
    if (!WaitForServersGone()) Die("the stand-in server did not end");
    {
      // Connecting to a shell that is not running: COM starts the server.
      const double t0 = NowMs();
      auto app = lokamir::ConnectShell();
      connect.Add(NowMs() - t0);
      if (!app) Die("no application object from the stand-in server");
    }
    if (!WaitForServersGone()) Die("the stand-in server did not end");
  }

  std::printf("== Viewer start (%d bases, shell as a local server; %d rounds)\n", bases, rounds);
  PrintFigure("viewer start, shell not running", coldStart, "floor program start", floorStart, "ms",
              {Goal::kRatioAtMost, 1.2});
  PrintFigure("viewer start, shell running", warmStart, "floor program start", floorStart, "ms",
              {Goal::kRatioAtMost, 1.2});
  std::printf("-- where the time goes\n");
  PrintFigure("viewer start, no shell installed", noShellStart, "floor program start", floorStart, "ms");
  std::printf("   (the viewer's shell client compiled into the bench:)\n");
  PrintFigure("ConnectShell, shell not running", connect, "floor program start", floorStart, "ms");
  PrintFigure("LoadInstalledBases, shell running", load, "floor program start", floorStart, "ms");
  if (bases > 0) {
    PrintValue("  per base", load.Median() / std::min(bases, 101), "ms");
    PrintFigure("one cross-process call", oneCall, "floor program start", floorStart, "ms");
  }

  const std::wstring log = scratch + L"\\shell-count.log";
  const Counts none = CountOneStart(viewer, log, 0);
  const Counts full = CountOneStart(viewer, log, bases);
  DeleteFileW(log.c_str());
  std::printf("-- COM traffic of one start (stand-in's log; round trips = calls reaching the server process)\n");
  std::printf("%-34s %6s %9s %12s\n", "", "calls", "releases", "round trips");
  std::printf("%-34s %6ld %9ld %12ld\n", "0 bases", none.calls, none.releases, none.roundTrips);
  std::printf("%-34s %6ld %9ld %12ld\n", (std::to_string(bases) + " bases").c_str(), full.calls, full.releases,
              full.roundTrips);
  if (bases > 0)
    std::printf("%-34s %6.2f %9.2f %12.2f\n", "per base", (full.calls - none.calls) / double(bases),
                (full.releases - none.releases) / double(bases), (full.roundTrips - none.roundTrips) / double(bases));

  mapshell::Unregister();
  mapshell::UnregisterProxy(options.Text(L"proxy"));
  mapshell::ClearSettings();
  return 0;
}
