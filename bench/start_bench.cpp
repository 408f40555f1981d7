// Viewer start: from process creation until the main window is shown with
// the installed-base table loaded (the table is read in the window's
// creation handler, before the window is first shown), against the floor
// program started the same way. The map shell is the stand-in shell installed
// by its stand-in package (class registered as a local server only, with its
// type library), so the viewer reaches it in a process of its own, as it
// reaches the real shell; it reports `--bases` bases, written here as the
// files that the stand-in city packages would have installed.
//
// Rounds alternate floor, viewer with the shell not running (COM starts the
// server), viewer with the shell already running (this program holds an
// application object) and viewer with no shell registered, so that the
// machine's drift touches all alike. During the timed rounds the stand-in
// keeps no call log. Then:
// - phases, through the viewer's own shell client compiled in: connecting to
//   a shell that is not running, and LoadInstalledBases with it running;
// - counts of one start, at 0 and at `--bases` bases: COM calls and releases
//   from the stand-in's call log, and cross-process round trips (the calls
//   that reached the server process, which it records when it ends); per
//   base is the difference divided by the bases.
//
// Options: --viewer EXE --floor EXE --server EXE (the installed stand-in)
//          [--rounds N] [--bases N]
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "ShellClient.h"
#include "bench_common.h"
#include "mapshell_control.h"

namespace {

using namespace tarni::bench;
namespace mapshell = tarni::mapshell;

constexpr wchar_t kServerExeName[] = L"StandinShell.exe";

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
// Stand-in Bases", as the stand-in city packages leave them.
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
    const std::string text = tarni::win::Narrow(L"\u0413\u043E\u0440\u043E\u0434 " + std::to_wstring(i)) + "\r\n";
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

// Starts the program, waits for its window, closes it; the time to the window.
double TimeStart(const std::wstring& exe, const wchar_t* className) {
  Process program = Launch(exe);
  const double start = NowMs();
  if (!program) Die("cannot start " + tarni::win::Narrow(exe));
  HWND window = WaitForVisibleWindow(program, className);
  const double shown = NowMs() - start;
  if (!window) Die("no window from " + tarni::win::Narrow(exe));
  CloseAndWait(program, window);
  return shown;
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

Counts CountOneStart(const std::wstring& viewer, const std::wstring& server, int bases) {
  const std::wstring calls = Folder(server) + L"standin_shell_calls.log";
  const std::wstring starts = Folder(server) + L"standin_shell.log";
  DeleteFileW(calls.c_str());
  DeleteFileW(starts.c_str());
  SetBases(bases);
  CallLog(server, true);
  TimeStart(viewer, L"TfMain");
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const std::wstring viewer = options.Text(L"viewer"), floor = options.Text(L"floor");
  const std::wstring server = options.Text(L"server");
  const int rounds = options.Number(L"rounds", 7), bases = options.Number(L"bases", 101);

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
  TimeStart(viewer, L"TfMain");
  StopServers();

  Samples floorStart, coldStart, warmStart, noShellStart, connect, load, oneCall;
  for (int round = 0; round < rounds; ++round) {
    floorStart.Add(TimeStart(floor, L"TarniBenchFloor"));
    mapshell::Unregister();
    noShellStart.Add(TimeStart(viewer, L"TfMain"));
    registerShell();
    coldStart.Add(TimeStart(viewer, L"TfMain"));
    if (!StopServers()) Die("the stand-in server did not end");
    {
      RunningShell shell;
      warmStart.Add(TimeStart(viewer, L"TfMain"));
      // The viewer's own client code, shell running: the enumeration alone.
      tarni::viewer::InstalledBaseTable table;
      const double t0 = NowMs();
      tarni::viewer::LoadInstalledBases(table);
      load.Add(NowMs() - t0);
      if (bases > 0 && table[std::min<std::size_t>(bases, table.size()) - 1].Name.empty())
        Die("the table was not filled");
      if (bases > 0) oneCall.Add(shell.TimeOneCall(100));
    }
    if (!StopServers()) Die("the stand-in server did not end");
    {
      // Connecting to a shell that is not running: COM starts the server.
      const double t0 = NowMs();
      auto app = tarni::viewer::ConnectShell();
      connect.Add(NowMs() - t0);
      if (!app) Die("no application object from the stand-in server");
    }
    if (!StopServers()) Die("the stand-in server did not end");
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

  const Counts none = CountOneStart(viewer, server, 0);
  const Counts full = CountOneStart(viewer, server, bases);
  std::printf("-- COM traffic of one start (stand-in's log; round trips = calls reaching the server process)\n");
  std::printf("%-34s %6s %9s %12s\n", "", "calls", "releases", "round trips");
  std::printf("%-34s %6ld %9ld %12ld\n", "0 bases", none.calls, none.releases, none.roundTrips);
  std::printf("%-34s %6ld %9ld %12ld\n", (std::to_string(bases) + " bases").c_str(), full.calls, full.releases,
              full.roundTrips);
  if (bases > 0)
    std::printf("%-34s %6.2f %9.2f %12.2f\n", "per base", (full.calls - none.calls) / double(bases),
                (full.releases - none.releases) / double(bases), (full.roundTrips - none.roundTrips) / double(bases));

  SetBases(0);
  CallLog(server, true);
  mapshell::Unregister();
  return 0;
}
