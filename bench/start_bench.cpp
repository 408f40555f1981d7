// Viewer start, in two figures, each against the floor program started the
// same way in the same rounds:
// - time to visible window: from process creation until the main window is
//   shown (the installed-base table is read off the window's thread, so the
//   window does not wait for it);
// - time to ready: until the installed bases are in and the status is right.
//   As soon as the window is visible the bench puts the Novosibirsk position
//   into the fields and presses Enter in the last one (the messages of the
//   keys), then looks at the status caption every 20 ms until it shows the
//   answer that needs the whole table: the stand-in lists "Новосибирск" as
//   its last base.
// The map shell is the stand-in shell installed by its stand-in package
// (class registered as a local server only, with its type library), so the
// viewer reaches it in a process of its own, as it reaches the real shell; it
// reports `--bases` bases, written here as the files that the stand-in city
// packages would have installed.
//
// Rounds alternate floor, floor with the viewer's libraries (`--floor-
// libraries`: what the libraries the viewer loads before its window cost by
// themselves), viewer with no shell registered, viewer with the shell not
// running (COM starts the server) and viewer with the shell already running
// (this program holds an application object), so that the machine's drift
// touches all alike. During the timed rounds the stand-in keeps no call
// log. Then:
// - the shell's own part, through the viewer's own shell client linked in:
//   connecting to a shell that is not running (its start), and
//   LoadInstalledBases with it running (the enumeration); the viewer's own
//   share of the time to ready is what remains of it;
// - the viewer's start phase by phase, from the marks of its benchmark build
//   (`--marked`, viewer/include/StartMarks.h);
// - counts of one start, at 0 and at `--bases` bases: COM calls and releases
//   from the stand-in's call log, and cross-process round trips (the calls
//   that reached the server process, which it records when it ends); per
//   base is the difference divided by the bases.
//
// Options: --viewer EXE --marked EXE --floor EXE --server EXE (the installed
//          stand-in) [--floor-libraries EXE] [--rounds N] [--bases N]
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <map>
#include <string>
#include <vector>

#include "ShellClient.h"
#include "bench_common.h"
#include "control_ids.h"
#include "mapshell_control.h"

namespace {

using namespace tarni::bench;
namespace mapshell = tarni::mapshell;
namespace viewer = tarni::viewer;

constexpr wchar_t kServerExeName[] = L"StandinShell.exe";
constexpr wchar_t kNovosibirsk[] = L"\u041D\u043E\u0432\u043E\u0441\u0438\u0431\u0438\u0440\u0441\u043A";
// The status captions that need the table: installed, not installed.
constexpr wchar_t kInstalled[] = L"\u0423\u0441\u0442\u0430\u043D\u043E\u0432\u043B\u0435\u043D";
constexpr wchar_t kNotInstalled[] =
    L"\u041D\u0435 \u0443\u0441\u0442\u0430\u043D\u043E\u0432\u043B\u0435\u043D";

// Ends every running stand-in server: a WM_QUIT to each of its threads ends
// its message loop (it then records its round trips and "end"). Called when
// no client holds an object any more.
bool StopServers(DWORD timeoutMs = 20000) {
  std::vector<DWORD> servers;
  {
    tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
      if (_wcsicmp(entry.szExeFile, kServerExeName) == 0) servers.push_back(entry.th32ProcessID);
  }
  if (servers.empty()) return true;
  {
    tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof thread;
    if (snapshot)
      for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread))
        for (DWORD id : servers)
          if (thread.th32OwnerProcessID == id) PostThreadMessageW(thread.th32ThreadID, WM_QUIT, 0, 0);
  }
  bool all = true;
  for (DWORD id : servers) {
    tarni::win::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    if (process && WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(process.get(), 1);
      all = false;
    }
  }
  return all;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

// The bases the stand-in lists: one file per base in "<Program Files>\Tarni
// Stand-in Bases", as the stand-in city packages leave them, listed in file
// name order; the last one is Novosibirsk.
void SetBases(int count) {
  wchar_t programFiles[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  const std::wstring folder = std::wstring(programFiles) + L"\\Tarni Stand-in Bases\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  WIN32_FIND_DATAW data;
  if (const tarni::win::UniqueFind find{FindFirstFileW((folder + L"bench_*.txt").c_str(), &data)}) {
    do DeleteFileW((folder + data.cFileName).c_str());
    while (FindNextFileW(find.get(), &data));
  }
  for (int i = 1; i <= count; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"bench_%04d.txt", i);
    const std::wstring base =
        i == count ? kNovosibirsk : L"\u0413\u043E\u0440\u043E\u0434 " + std::to_wstring(i);
    const std::string text = tarni::win::Narrow(base) + "\r\n";
    tarni::win::UniqueHandle file(
        CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      Die("cannot write the stand-in's base files");
  }
}

// Turns the stand-in's call log on or off (a marker file beside it).
void CallLog(const std::wstring& server, bool on) {
  const std::wstring marker = Folder(server) + L"standin_shell_calls.off";
  if (on) {
    DeleteFileW(marker.c_str());
  } else {
    tarni::win::UniqueHandle file(
        CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) Die("cannot turn the stand-in's call log off");
  }
}

// The Novosibirsk position typed into the eight numeric fields and Enter
// pressed in the last one: the viewer shows the city and asks for its status.
void AskForStatus(HWND window) {
  static constexpr std::pair<int, const wchar_t*> kFields[] = {
      {viewer::IDC_eLatitudeDegree, L"55"},   {viewer::IDC_eLatitudeMinute, L"01"},
      {viewer::IDC_eLatitudeSecond, L"30"},   {viewer::IDC_eLatitudeMSecond, L"50"},
      {viewer::IDC_eLongitudeDegree, L"082"}, {viewer::IDC_eLongitudeMinute, L"55"},
      {viewer::IDC_eLongitudeSecond, L"10"},  {viewer::IDC_eLongitudeMSecond, L"00"},
  };
  for (const auto& [id, text] : kFields) SendMessageW(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  HWND last = GetDlgItem(window, viewer::IDC_eLongitudeMSecond);
  PostMessageW(last, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(last, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

struct StartTimes {
  double visible = 0, ready = 0;
};

// Starts the program and waits for its window; with `status`, then asks for
// the status and waits until the caption shows it. Closes the program.
StartTimes TimeStart(const std::wstring& exe, const wchar_t* className, const wchar_t* status = nullptr) {
  Process program = Launch(exe);
  const double start = NowMs();
  if (!program) Die("cannot start " + tarni::win::Narrow(exe));
  HWND window = WaitForVisibleWindow(program, className);
  StartTimes times;
  times.visible = NowMs() - start;
  if (!window) Die("no window from " + tarni::win::Narrow(exe));
  if (status) {
    AskForStatus(window);
    HWND caption = GetDlgItem(window, viewer::IDC_lSetuping);
    const double end = NowMs() + 60000;
    // Each look is a message to the viewer's thread and, under Wine, a few
    // calls to the wine server that the shell's calls go through as well:
    // looking every 20 ms keeps the bench out of what it measures.
    while (tarni::uidriver::Text(caption) != status) {
      if (NowMs() > end) Die("the viewer's status never showed " + tarni::win::Narrow(status));
      Sleep(20);
    }
    times.ready = NowMs() - start;
  }
  CloseAndWait(program, window);
  return times;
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

Counts CountOneStart(const std::wstring& viewerExe, const std::wstring& server, int bases) {
  const std::wstring calls = Folder(server) + L"standin_shell_calls.log";
  const std::wstring starts = Folder(server) + L"standin_shell.log";
  DeleteFileW(calls.c_str());
  DeleteFileW(starts.c_str());
  SetBases(bases);
  CallLog(server, true);
  TimeStart(viewerExe, L"TfMain", bases > 0 ? kInstalled : kNotInstalled);
  if (!StopServers()) Die("the stand-in server did not end");
  CallLog(server, false);
  Counts counts;
  const auto log = mapshell::ReadLog(calls);
  counts.calls = static_cast<long>(mapshell::Calls(log).size());
  counts.releases = static_cast<long>(log.size()) - counts.calls;
  for (const auto& line : mapshell::ReadLog(starts))
    if (line.text.rfind(L"round trips ", 0) == 0) counts.roundTrips = std::stol(line.text.substr(12));
  if (counts.roundTrips < 0) Die("the stand-in server recorded no round trips");
  return counts;
}

// The marks of the viewer's benchmark build, per mark name, over its runs.
using Marks = std::map<std::string, Samples>;

// The marks of one case and the bench's own view of the same runs.
struct MarkedRuns {
  Marks marks;
  Samples visible, ready;
};

// Starts the marked viewer as TimeStart does and adds that run.
void MarkedStart(const std::wstring& marked, const wchar_t* status, MarkedRuns& runs) {
  const std::wstring file = Folder(marked) + L"start_marks.txt";
  DeleteFileW(file.c_str());
  const StartTimes times = TimeStart(marked, L"TfMain", status);
  runs.visible.Add(times.visible);
  runs.ready.Add(times.ready);
  Marks& marks = runs.marks;
  FILE* in = _wfopen(file.c_str(), L"r");
  if (!in) Die("the marked viewer left no marks");
  char name[64];
  double ms = 0;
  while (std::fscanf(in, "%63s", name) == 1) {
    if (std::string(name) == "run") continue;
    if (std::fscanf(in, "%lf", &ms) == 1) marks[name].Add(ms);
  }
  std::fclose(in);
}

// One phase line: the median time since process creation at its end and the
// part of it since the previous mark of the same thread.
void PrintPhases(const char* title, const MarkedRuns& runs) {
  const Marks& marks = runs.marks;
  std::printf("%s\n", title);
  const auto median = [&](const char* name) {
    const auto it = marks.find(name);
    return it == marks.end() ? -1.0 : it->second.Median();
  };
  const auto line = [](const char* what, double at, double since) {
    if (at < 0) return;
    std::printf("   %-44s at %8.1f ms  (+%7.1f ms)\n", what, at, since);
  };
  struct Phase {
    const char* mark;
    const char* what;
  };
  static constexpr Phase kWindow[] = {
      {"entry", "process start to the program's entry"},
      {"frame", "the window itself (class, frame)"},
      {"fonts", "fonts"},
      {"pictures", "button pictures"},
      {"controls", "the controls from the window's table, the logo"},
      {"shown", "window shown and painted"},
      {"com", "COM's apartment entered"},
  };
  double previous = 0;
  std::printf("   window's thread:\n");
  for (const Phase& phase : kWindow) {
    const double at = median(phase.mark);
    line(phase.what, at, at - previous);
    if (at >= 0) previous = at;
  }
  std::printf("   %-44s at %8.1f ms\n", "visible to the bench (its own poll)", runs.visible.Median());
  std::printf("   reading thread:\n");
  const double begun = median("load-begun"), read = median("table-read"), taken = median("table-taken");
  line("thread started", begun, begun);
  line("table read (shell's start and enumeration)", read, read - begun);
  line("table taken on the window's thread", taken, taken - read);
  std::printf("   %-44s at %8.1f ms\n", "ready to the bench (status shown)", runs.ready.Median());
}

// The viewer's own share of the time to ready: what remains after the
// shell's own part, per round.
void PrintOwnShare(const char* name, const Samples& ready, const Samples& shellPart) {
  Samples share;
  for (std::size_t i = 0; i < ready.size() && i < shellPart.size(); ++i)
    share.Add(100.0 * (ready.at(i) - shellPart.at(i)) / ready.at(i));
  std::printf("%-34s median %6.1f %%  (min %6.1f, max %6.1f, n=%zu)   goal < 10 %%: %s\n", name, share.Median(),
              share.Min(), share.Max(), share.size(), Verdict(share.Median() < 10.0));
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const std::wstring viewerExe = options.Text(L"viewer"), marked = options.Text(L"marked");
  const std::wstring floor = options.Text(L"floor");
  const std::wstring floorLibraries = options.Text(L"floor-libraries", L"");
  const std::wstring server = options.Text(L"server");
  const int rounds = options.Number(L"rounds", 7), bases = options.Number(L"bases", 101);
  if (bases < 1) Die("at least one base: the last one is the city whose status is asked for");

  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  // The class as the stand-in package registers it: LocalServer32 only (the
  // type library and interfaces stay registered while the class is away).
  const auto registerShell = [&] {
    if (!mapshell::RegisterLocalServer(server)) Die("cannot register the stand-in shell as a local server");
  };
  if (GetFileAttributesW(server.c_str()) == INVALID_FILE_ATTRIBUTES) Die("the stand-in shell is not installed");
  registerShell();
  SetBases(bases);
  CallLog(server, false);
  StopServers();

  // One start of each first: the files are then in the page cache for all
  // measured rounds alike.
  TimeStart(floor, L"TarniBenchFloor");
  if (!floorLibraries.empty()) TimeStart(floorLibraries, L"TarniBenchFloor");
  TimeStart(viewerExe, L"TfMain", kInstalled);
  TimeStart(marked, L"TfMain", kInstalled);
  StopServers();

  Samples floorStart, floorLibrariesStart, coldVisible, coldReady, warmVisible, warmReady, noShellVisible, noShellReady;
  Samples connect, load, coldShell, oneCall;
  for (int round = 0; round < rounds; ++round) {
    floorStart.Add(TimeStart(floor, L"TarniBenchFloor").visible);
    if (!floorLibraries.empty()) floorLibrariesStart.Add(TimeStart(floorLibraries, L"TarniBenchFloor").visible);
    mapshell::Unregister();
    const StartTimes noShell = TimeStart(viewerExe, L"TfMain", kNotInstalled);
    noShellVisible.Add(noShell.visible);
    noShellReady.Add(noShell.ready);
    registerShell();
    const StartTimes cold = TimeStart(viewerExe, L"TfMain", kInstalled);
    coldVisible.Add(cold.visible);
    coldReady.Add(cold.ready);
    if (!StopServers()) Die("the stand-in server did not end");
    {
      RunningShell shell;
      const StartTimes warm = TimeStart(viewerExe, L"TfMain", kInstalled);
      warmVisible.Add(warm.visible);
      warmReady.Add(warm.ready);
      // The viewer's own client code, shell running: the enumeration alone.
      viewer::InstalledBaseTable table;
      const double t0 = NowMs();
      viewer::LoadInstalledBases(table);
      load.Add(NowMs() - t0);
      if (table[std::min<std::size_t>(bases, table.size()) - 1].Name.empty()) Die("the table was not filled");
      oneCall.Add(shell.TimeOneCall(100));
    }
    if (!StopServers()) Die("the stand-in server did not end");
    {
      // Connecting to a shell that is not running: COM starts the server.
      const double t0 = NowMs();
      auto app = viewer::ConnectShell();
      connect.Add(NowMs() - t0);
      if (!app) Die("no application object from the stand-in server");
    }
    coldShell.Add(connect.at(connect.size() - 1) + load.at(load.size() - 1));
    if (!StopServers()) Die("the stand-in server did not end");
  }

  std::printf("== Viewer start (%d bases, shell as a local server; %d rounds)\n", bases, rounds);
  std::printf("-- time to visible window\n");
  PrintFigure("visible, no shell installed", noShellVisible, "floor program start", floorStart, "ms",
              {Goal::kRatioAtMost, 1.2});
  PrintFigure("visible, shell not running", coldVisible, "floor program start", floorStart, "ms",
              {Goal::kRatioAtMost, 1.2});
  PrintFigure("visible, shell running", warmVisible, "floor program start", floorStart, "ms",
              {Goal::kRatioAtMost, 1.2});
  if (!floorLibraries.empty()) {
    std::printf("-- what the libraries the viewer loads before its window cost, and its own window beyond them\n");
    PrintFigure("floor with the viewer's libraries", floorLibrariesStart, "floor program start", floorStart, "ms");
    PrintFigure("visible, no shell installed", noShellVisible, "floor with the libraries", floorLibrariesStart,
                "ms");
  }
  std::printf("-- time to ready (the %d bases in, the status of the last one's city shown)\n", bases);
  PrintFigure("ready, no shell installed", noShellReady, "floor program start", floorStart, "ms");
  PrintFigure("ready, shell not running", coldReady, "floor program start", floorStart, "ms");
  PrintFigure("ready, shell running", warmReady, "floor program start", floorStart, "ms");
  std::printf("-- the shell's own part (the viewer's shell client compiled into the bench)\n");
  PrintFigure("ConnectShell, shell not running", connect, "floor program start", floorStart, "ms");
  PrintFigure("LoadInstalledBases, shell running", load, "floor program start", floorStart, "ms");
  PrintValue("  per base", load.Median() / std::min(bases, 101), "ms");
  PrintFigure("one cross-process call", oneCall, "floor program start", floorStart, "ms");
  std::printf("-- the viewer's own share of the time to ready (ready - the shell's part) / ready\n");
  PrintOwnShare("shell not running (start + list)", coldReady, coldShell);
  PrintOwnShare("shell running (list)", warmReady, load);

  // The marked build, phase by phase; the same cases, fewer rounds.
  const int markedRounds = std::max(3, rounds / 2);
  MarkedRuns noShellMarks, coldMarks, warmMarks;
  for (int round = 0; round < markedRounds; ++round) {
    mapshell::Unregister();
    MarkedStart(marked, kNotInstalled, noShellMarks);
    registerShell();
    MarkedStart(marked, kInstalled, coldMarks);
    if (!StopServers()) Die("the stand-in server did not end");
    {
      RunningShell shell;
      MarkedStart(marked, kInstalled, warmMarks);
    }
    if (!StopServers()) Die("the stand-in server did not end");
  }
  std::printf("-- the viewer's start phase by phase (its benchmark build's marks, median of %d runs;\n"
              "   times since the process was created)\n",
              markedRounds);
  PrintPhases(" no shell installed:", noShellMarks);
  PrintPhases(" shell not running:", coldMarks);
  PrintPhases(" shell running:", warmMarks);

  const Counts none = CountOneStart(viewerExe, server, 0);
  const Counts full = CountOneStart(viewerExe, server, bases);
  std::printf("-- COM traffic of one start (stand-in's log; round trips = calls reaching the server process)\n");
  std::printf("%-34s %6s %9s %12s\n", "", "calls", "releases", "round trips");
  std::printf("%-34s %6ld %9ld %12ld\n", "0 bases", none.calls, none.releases, none.roundTrips);
  std::printf("%-34s %6ld %9ld %12ld\n", (std::to_string(bases) + " bases").c_str(), full.calls, full.releases,
              full.roundTrips);
  std::printf("%-34s %6.2f %9.2f %12.2f\n", "per base", (full.calls - none.calls) / double(bases),
              (full.releases - none.releases) / double(bases), (full.roundTrips - none.roundTrips) / double(bases));

  SetBases(0);
  CallLog(server, true);
  mapshell::Unregister();
  return 0;
}
