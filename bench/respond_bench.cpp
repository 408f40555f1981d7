// Installer responsiveness: the round trip of a message sent to the setup
// window from another process (SendMessageTimeout with WM_NULL, every few
// milliseconds, as a user's input would arrive), while the worker installs a
// city package, against the same window idle. The package is the slow
// stand-in (installed as Astrakhan's base), which keeps Windows Installer busy
// for `--hold` seconds after it has started.
//
// Each round: start the installer from a fresh medium, sample the idle
// window, tick the city and start the pass, sample from the click until the
// pass has ended (package started, held, finished, box unticked), close the
// window and remove the installed stand-in product. Then the control: the
// floor program's window sampled the same way while the bench itself runs
// the same package through msiexec, which tells the machine's share (another
// process installing) from the installer's.
//
// Options: --installer EXE --package MSI --shell EXE --floor EXE --scratch FOLDER
//          [--rounds N] [--hold SECONDS]
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bench_common.h"
#include "mapshell_control.h"
#include "seal_folder.h"
#include "tarni/win/handles.h"

namespace {

using namespace tarni::bench;

constexpr int kAstrakhanBox = 311;  // the first city box
constexpr int kSetupBaseButton = 305;
constexpr wchar_t kHoldProduct[] = L"{93E14DCC-1B5E-465A-A5D2-555C95BEB37E}";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One round trip: from sending until the window's thread has answered.
double RoundTrip(HWND window) {
  DWORD_PTR result = 0;
  const double t0 = NowMs();
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) return 5000;
  return NowMs() - t0;
}

void SampleFor(HWND window, double ms, Samples& into) {
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    into.Add(RoundTrip(window));
    Sleep(4);
  }
}

void SampleUntil(HWND window, Samples& into, double timeoutMs, const auto& done) {
  const double end = NowMs() + timeoutMs;
  while (!done()) {
    if (NowMs() > end) Die("the pass did not get on");
    into.Add(RoundTrip(window));
    Sleep(4);
  }
}

void CreateHoldFile(const std::wstring& hold) {
  DeleteFileW((hold + L".entered").c_str());
  const tarni::win::UniqueHandle marker(CreateFileW(hold.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!marker) Die("cannot create the hold file");
}

void Uninstall() {
  const std::wstring msiexec = L"C:\\windows\\system32\\msiexec.exe";
  for (int attempt = 0; attempt < 20; ++attempt) {
    Process program = Launch(msiexec, {std::wstring(L"/x ") + kHoldProduct + L" /qn", L"", {}});
    const auto code = program ? program.WaitForExit(60000) : std::nullopt;
    if (!code) Die("msiexec /x did not end");
    if (*code != ERROR_INSTALL_ALREADY_RUNNING) return;
    Sleep(500);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const std::wstring scratch = options.Text(L"scratch");
  const int rounds = options.Number(L"rounds", 3);
  const double holdMs = options.Number(L"hold", 4) * 1000.0;

  // The shell counts as installed: its class's local server is an existing
  // executable.
  if (!tarni::mapshell::RegisterLocalServer(options.Text(L"shell"))) Die("cannot register the shell class");
  const std::wstring medium = scratch + L"\\medium";
  CreateDirectoryW(scratch.c_str(), nullptr);
  CreateDirectoryW(medium.c_str(), nullptr);
  CreateDirectoryW((medium + L"\\data").c_str(), nullptr);
  const std::wstring installer = medium + L"\\Installer.exe";
  if (!CopyFileW(options.Text(L"installer").c_str(), installer.c_str(), FALSE) ||
      !CopyFileW(options.Text(L"package").c_str(), (medium + L"\\2GISData_Astrakhan.msi").c_str(), FALSE))
    Die("cannot lay out the medium");
  // Sealed as the medium's assembly does: the installer runs only the
  // package its payload list names.
  if (const auto error = tarni::medium::SealMedium(std::filesystem::path(medium))) Die(*error);
  const std::wstring hold = scratch + L"\\hold";
  Uninstall();

  Samples idleP99, busyP99, idleAll, busyAll;
  for (int round = 0; round < rounds; ++round) {
    CreateHoldFile(hold);
    Process program = Launch(installer, {L"", medium, {{L"TARNI_HOLD_FILE", hold}}});
    HWND window = program ? WaitForVisibleWindow(program, L"TInstallForm") : nullptr;
    if (!window) Die("no installer window");
    HWND box = GetDlgItem(window, kAstrakhanBox), button = GetDlgItem(window, kSetupBaseButton);
    if (!box || !button) Die("no city box or bases button");

    // The window has drawn itself and settled before the idle samples.
    RoundTrip(window);
    Sleep(300);
    Samples idle, busy;
    SampleFor(window, holdMs, idle);
    SendMessageW(box, BM_CLICK, 0, 0);
    if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) Die("the city box did not tick");
    SendMessageW(button, BM_CLICK, 0, 0);
    SampleUntil(window, busy, 60000, [&] { return Exists(hold + L".entered"); });
    SampleFor(window, holdMs, busy);
    DeleteFileW(hold.c_str());
    SampleUntil(window, busy, 60000, [&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; });

    idleP99.Add(idle.Percentile(99));
    busyP99.Add(busy.Percentile(99));
    idleAll.Add(idle);
    busyAll.Add(busy);
    CloseAndWait(program, window);
    Uninstall();
  }

  // Control: the floor window while msiexec installs the same package.
  Samples controlP99;
  for (int round = 0; round < rounds; ++round) {
    CreateHoldFile(hold);
    Process floor = Launch(options.Text(L"floor"));
    HWND window = floor ? WaitForVisibleWindow(floor, L"TarniBenchFloor") : nullptr;
    if (!window) Die("no floor window");
    RoundTrip(window);
    Sleep(300);
    Samples busy;
    Process msiexec = Launch(L"C:\\windows\\system32\\msiexec.exe",
                             {L"/i \"" + medium + L"\\2GISData_Astrakhan.msi\" /qn", L"", {{L"TARNI_HOLD_FILE", hold}}});
    if (!msiexec) Die("cannot start msiexec");
    SampleUntil(window, busy, 60000, [&] { return Exists(hold + L".entered"); });
    SampleFor(window, holdMs, busy);
    DeleteFileW(hold.c_str());
    SampleUntil(window, busy, 60000, [&] { return msiexec.WaitForExit(0).has_value(); });
    controlP99.Add(busy.Percentile(99));
    CloseAndWait(floor, window);
    Uninstall();
  }
  DeleteFileW((hold + L".entered").c_str());
  DeleteFileW(installer.c_str());
  DeleteFileW((medium + L"\\2GISData_Astrakhan.msi").c_str());
  RemoveDirectoryW((medium + L"\\data").c_str());
  RemoveDirectoryW(medium.c_str());
  tarni::mapshell::Unregister();

  std::printf("== Installer responsiveness (%d rounds; SendMessageTimeout round trip, ms)\n", rounds);
  PrintFigure("99th percentile, package installing", busyP99, "99th percentile, idle window", idleP99, "ms",
              {Goal::kValueBelow, 16});
  std::printf("%-34s %9.2f ms of %zu samples (idle: %.2f ms of %zu)\n", "  slowest single round trip",
              busyAll.Max(), busyAll.size(), idleAll.Max(), idleAll.size());
  PrintFigure("  control: floor window", controlP99, "99th percentile, idle window", idleP99, "ms");
  std::printf("%-34s (the floor program's window while msiexec installs the same package)\n", "");
  return 0;
}
