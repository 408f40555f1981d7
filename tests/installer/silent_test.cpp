// The setup program as administrators run it on many PCs: from a medium
// with /S and its switches, without any window, its exit code and its log;
// the lock against a second setup or removal; the checks before a
// deployment's copies; and the windowed setup's exit code.
#include "installer_fixture.h"

#include <algorithm>
#include <deque>
#include <set>

#include "file_tree.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
namespace ui = tarni::uidriver;
using tarni::win::Narrow;
using tarni::win::UniqueHandle;
using tarni::win::UniqueKey;

// Files that a deployment must leave in the viewer's folder. Uninstall.exe is absent from this
// list because it has to land in a folder of its own.
constexpr const wchar_t* kViewerFiles[] = {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"};
// Compared with the message box of a windowed setup that finds another one running. The silent
// runs show no box and are told apart by exit code 1618.
constexpr wchar_t kAnotherRun[] =
    L"Программа установки или удаления TarniGPS уже работает. Дождитесь её окончания и повторите попытку.";

// Every visible top-level window on the desktop, of any process.
std::set<HWND> VisibleWindows() {
  std::set<HWND> windows;
  // The callback is a plain function pointer and can capture nothing, so the set travels as the
  // LPARAM. The callback runs before EnumWindows returns, while the set is still alive.
  EnumWindows(
      [](HWND window, LPARAM found) CALLBACK -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(found)->insert(window);
        // Returning FALSE would stop the enumeration, so hidden windows are passed over with TRUE
        // as well.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// One entry of the run log without its time: "<step>\t<result>\t<text>[\tжурнал: <log>]".
std::vector<std::string> Entries(const std::string& log) {
  std::vector<std::string> entries;
  // A last line without a line break is still taken: `end` becomes the size, `at` then lies two
  // past it and the loop ends.
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    // What stands before the first tab is the time, and it is dropped so that entries can be
    // compared exactly. The UTF-8 mark at the start of the log goes with the first line's time. A
    // line without a tab is no entry and is skipped.
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) entries.push_back(line.substr(tab + 1));
  }
  return entries;
}

// The entries' steps and results: "<step> <result>".
std::vector<std::string> Steps(const std::vector<std::string>& entries) {
  std::vector<std::string> steps;
  for (const std::string& entry : entries) {
    // For "city Omsk\tdone\t..." the tabs are at 9 and 14, so the result is the 4 characters from
    // 10 on, giving "city Omsk done". Without a second tab the count is huge and substr stops at
    // the end of the entry.
    const std::size_t first = entry.find('\t'), second = entry.find('\t', first + 1);
    steps.push_back(entry.substr(0, first) + " " + entry.substr(first + 1, second - first - 1));
  }
  return steps;
}

// The entry of that step, or an empty text.
std::string EntryOf(const std::vector<std::string>& entries, const std::string& step) {
  // The tab after the step makes the match exact, so a step that merely begins with the same words
  // is not taken. The first match wins: to reach the closing "setup" entry rather than the
  // starting one, callers pass "setup\tend", step and result together.
  for (const std::string& entry : entries)
    if (entry.rfind(step + "\t", 0) == 0) return entry;
  return {};
}

// The package log an entry names, in Windows form.
std::wstring PackageLogOf(const std::string& entry) {
  // The log is the last field of an entry, so the path is everything after the mark. An entry that
  // names no log gives an empty path.
  const std::string mark = "\tжурнал: ";
  const std::size_t at = entry.find(mark);
  return at == std::string::npos ? std::wstring() : tarni::win::Widen(entry.substr(at + mark.size()));
}

// A text value of the uninstall entry. Nothing is returned when the entry or value is missing,
// when it is not a REG_SZ, or when it does not fit the buffer, so a missing value and an empty one
// stay distinct.
std::optional<std::wstring> EntryText(const wchar_t* name) {
  wchar_t value[1024] = {};
  // RegGetValueW counts in bytes, not characters, and the terminator has to fit too.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

std::wstring Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Year, month and day become one number of eight digits, which keeps the leading zeros: 7 March
  // 2010 is 20100000 + 300 + 7 = 20100307.
  return std::to_wstring(now.wYear * 10000 + now.wMonth * 100 + now.wDay);
}

// Runs the setup as a separate process with a command line, next to the window that the base class
// drives through app_. The desktop is redirected into the scratch folder, so that the shortcut of
// a deployment is made and looked for there.
class SilentSetupTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone. Without this check the
    // rest would go on with a fixture that is half made.
    if (HasFatalFailure()) return;
    desktop_ = scratch() + L"Desktop\\";
    MakeFolders(desktop_);
    // The redirect takes the folder without its trailing backslash.
    redirect_.emplace(desktop_.substr(0, desktop_.size() - 1));
  }
  void TearDown() override {
    // Processes end first: Windows does not delete the executable of a running program, so a
    // viewer left open by a failed test would keep its folder from being removed.
    for (ui::Process& process : others_) process.Kill();
    // A deployment into the shell that a package installed is no part of
    // that package: it goes by hand.
    ui::RemoveTree(InstalledShellFolder() + L"Plugins\\Tarni Ostrel\\");
    InstallerTest::TearDown();
    // Comes last, so the desktop stays redirected while the base cleans up.
    redirect_.reset();
  }

  // The place where the shell package installs. It differs from the folder that RegisterShell
  // gives, so a test has to look for the viewer under the shell it set up.
  static std::wstring InstalledShellFolder() { return ProgramFilesFolder() + L"Tarni Stand-in Shell\\"; }
  // The shell of the scratch folder, registered: its viewer folder.
  std::wstring RegisterShell() {
    const std::wstring exe = RegisterFakeShell();
    // The path is cut after its last backslash: C:\x\Shell.exe gives C:\x\Plugins\Tarni Ostrel\.
    // The folder is only named here; a deployment creates it.
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Plugins\\Tarni Ostrel\\";
  }

  // Starts the medium's Installer.exe with `arguments` (not waiting).
  ui::Process& Launch(const std::wstring& arguments, std::vector<std::pair<std::wstring, std::wstring>> extra = {}) {
    ui::LaunchOptions options;
    options.arguments = arguments;
    options.workingFolder = scratch();
    options.environment = ProgramEnvironment(std::move(extra));
    // Sealing again before each start puts files that a test has just added or changed on the
    // medium's list. Tests that swap a picture between two runs depend on this.
    if (sealMedium_) SealMedium();
    // Kept in others_ so that TearDown can end it whatever the test's outcome.
    others_.push_back(ui::Launch(medium() + L"Installer.exe", options));
    // ASSERT cannot be used in a function that returns a value, so the test goes on after a failed
    // start. RunSetup therefore checks the process before it uses it.
    EXPECT_TRUE(others_.back()) << "could not start the installer: " << ui::LastLaunchError();
    return others_.back();
  }

  // What one run left behind. A run without an exit code must not pass for a success, so tests
  // compare code.value_or(~0u), a value that none of them expects.
  struct Outcome {
    std::optional<DWORD> code;             // nothing: it did not end in time
    std::vector<std::wstring> windowsSeen;  // class and caption of each window shown meanwhile
    std::string log;                        // the run log in the log folder it made, if any
  };
  // Runs the medium's Installer.exe with `arguments` to its end, watching
  // for any window that any program shows meanwhile (a message box waits
  // for an answer, so none can slip by).
  Outcome RunSetup(const std::wstring& arguments, std::vector<std::pair<std::wstring, std::wstring>> extra = {}) {
    // Windows that are already open and log folders of earlier runs are noted before the start, so
    // that what appears later can be put down to this run.
    const std::set<HWND> before = VisibleWindows();
    const std::vector<std::wstring> foldersBefore = ItemsIn(SystemTempFolder(), L"TarniGPS-*");
    ui::Process& setup = Launch(arguments, std::move(extra));
    Outcome outcome;
    std::set<HWND> seen;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    // If the start failed, the loop is skipped. A setup that hangs is given up after 120 seconds
    // instead of blocking the whole test program.
    while (setup && setup.Running() && std::chrono::steady_clock::now() < deadline) {
      // The desktop is polled about every 20 ms, and insert reports a window as new just once, so
      // a box that stays open for many rounds is listed a single time.
      for (HWND window : VisibleWindows())
        if (!before.count(window) && seen.insert(window).second)
          outcome.windowsSeen.push_back(ui::ClassName(window) + L" \"" + ui::Text(window) + L"\"");
      Sleep(20);
    }
    // After a normal end this merely fetches the code. After the deadline it allows one more
    // second and then gives nothing.
    outcome.code = setup ? setup.WaitForExit(1000) : std::nullopt;
    // A test may run the setup several times, so folders from before this run are passed over.
    for (const std::wstring& folder : ItemsIn(SystemTempFolder(), L"TarniGPS-*"))
      if (std::find(foldersBefore.begin(), foldersBefore.end(), folder) == foldersBefore.end() &&
          FileExists(folder + L"\\TarniGPS-setup.log"))
        outcome.log = ReadWholeFile(folder + L"\\TarniGPS-setup.log");
    return outcome;
  }

  std::wstring desktop_;
  // Optional because the redirect can be made only once SetUp has created the folder.
  std::optional<DesktopRedirect> redirect_;
  std::deque<ui::Process> others_;  // references to them stay valid
};

TEST_F(SilentSetupTest, InstallsTheShellTwoCitiesAndTheViewerWithoutAnyWindow) {
  PutShellPackage();
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  PutPackage(L"2GISData_Novosibirsk.msi", L"2GISData_Novosibirsk.msi");
  PutPackage(L"2GISData_Kazan 2010.msi", L"2GISData_Kazan 2010.msi");  // not chosen
  const std::wstring log = scratch() + L"журнал установки.log";
  // One city is given by its Latin name and the other by its Russian one. The whole /log switch is
  // in quotes because the path contains a space.
  const Outcome run = RunSetup(L"/S /cities=Omsk,Новосибирск \"/log=" + log + L"\"");
  EXPECT_EQ(run.code.value_or(~0u), 0u);
  EXPECT_TRUE(run.windowsSeen.empty()) << Narrow(run.windowsSeen.empty() ? L"" : run.windowsSeen[0]);

  EXPECT_TRUE(ProductInstalled(kShellProduct));
  EXPECT_TRUE(ProductInstalled(kOmsk1Product));
  EXPECT_TRUE(ProductInstalled(kNovosibirskProduct));
  EXPECT_FALSE(ProductInstalled(kKazanProduct));
  // Installed, never started.
  for (const std::string& line : StandinShellRecord(InstalledShellFolder()))
    EXPECT_NE(0u, line.rfind("start", 0)) << line;
  const std::wstring viewer = InstalledShellFolder() + L"Plugins\\Tarni Ostrel\\";
  for (const wchar_t* name : kViewerFiles) EXPECT_TRUE(FileExists(viewer + name)) << Narrow(name);
  // The uninstaller in its own folder under Program Files, named by the entry.
  EXPECT_TRUE(FileExists(UninstallerFolder() + L"Uninstall.exe"));
  EXPECT_FALSE(FileExists(viewer + L"Uninstall.exe"));
  // The command in the entry has to carry its own quotes, as the path may contain spaces.
  EXPECT_EQ(EntryText(L"UninstallString"), L"\"" + UninstallerFolder() + L"Uninstall.exe\"");
  EXPECT_TRUE(FileExists(desktop_ + L"TarniGPS.lnk"));
  // The entry deployment tools detect, with the date and size.
  EXPECT_FALSE(EntryText(L"DisplayVersion").value_or(L"").empty());
  EXPECT_EQ(EntryText(L"InstallDate"), Today());
  EXPECT_EQ(EntryText(L"DisplayIcon"), viewer + L"Lokamir.exe,0");
  DWORD size = 0, bytes = sizeof size;
  EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize",
                                        RRF_RT_REG_DWORD, nullptr, &size, &bytes));
  EXPECT_GT(size, 0u);

  const std::string text = ReadWholeFile(log);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "no UTF-8 mark";
  const std::vector<std::string> entries = Entries(text);
  // The exact list also shows that nothing else was run. The shell comes first, since the viewer
  // is deployed into its Plugins folder. Novosibirsk precedes Omsk although the command names Omsk
  // first, so the order is not that of the command line.
  EXPECT_EQ(Steps(entries), (std::vector<std::string>{"setup start", "shell done", "cities started",
                                                      "city Novosibirsk done", "city Omsk done", "deployment done",
                                                      "setup end"}));
  EXPECT_EQ(EntryOf(entries, "deployment"), "deployment\tdone\tПрограмма GPS навигации установлена");
  EXPECT_EQ(EntryOf(entries, "setup\tend"), "setup\tend\tкод завершения 0");
  // Each package's own log is named.
  for (const char* step : {"shell", "city Novosibirsk", "city Omsk"})
    EXPECT_TRUE(FileExists(PackageLogOf(EntryOf(entries, step)))) << step;
}

TEST_F(SilentSetupTest, FailingCityIsNamedAndEverythingElseIsDone) {
  // A shell has to be registered here: /noshell installs none, and the deployment needs one to go
  // into.
  const std::wstring viewer = RegisterShell();
  PutPackage(L"failing.msi", L"2GISData_Kazan.msi");
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  // Without /log: the log goes into the run's log folder.
  const Outcome run = RunSetup(L"/quiet /noshell /cities=Kazan,omsk");
  // The failed city decides the exit code even though the steps after it succeeded.
  EXPECT_EQ(run.code.value_or(~0u), 1603u);
  // Wine shows its own "Install Failed" box unless Windows Installer runs
  // without a user interface.
  EXPECT_TRUE(run.windowsSeen.empty()) << Narrow(run.windowsSeen.empty() ? L"" : run.windowsSeen[0]);
  EXPECT_TRUE(ProductInstalled(kOmsk1Product));
  EXPECT_TRUE(FileExists(viewer + L"Lokamir.exe"));

  const std::vector<std::string> entries = Entries(run.log);
  // Omsk and the deployment follow the failure of Kazan, so one bad package does not stop the run.
  EXPECT_EQ(Steps(entries), (std::vector<std::string>{"setup start", "cities started", "city Kazan failed",
                                                      "city Omsk done", "deployment done", "setup end"}));
  const std::string kazan = EntryOf(entries, "city Kazan");
  // The log's path differs from run to run, so the entry is compared up to its mark and the path
  // is checked separately for an existing file.
  EXPECT_EQ(kazan.substr(0, kazan.find("\tжурнал: ")),
            "city Kazan\tfailed\tНе удалось установить базу города Казань (код 1603)");
  EXPECT_TRUE(FileExists(PackageLogOf(kazan))) << kazan;
  EXPECT_EQ(EntryOf(entries, "setup\tend"), "setup\tend\tкод завершения 1603");
}

// (That /norestart reaches Windows Installer: InstallerSystemTest.)
TEST_F(SilentSetupTest, PackageAskingForARestartEndsWith3010) {
  const std::wstring viewer = RegisterShell();
  PutPackage(L"restart-kazan.msi", L"2GISData_Kazan.msi");
  // Switches are also accepted with a dash and in mixed case, and the city in Russian capitals.
  const Outcome run = RunSetup(L"-S -NoShell -NoDeploy -cities=КАЗАНЬ /norestart");
  // 3010 is the Windows Installer code for a success that needs a restart. It is passed on as the
  // setup's own code, not turned into 0 or an error.
  EXPECT_EQ(run.code.value_or(~0u), 3010u);
  EXPECT_TRUE(run.windowsSeen.empty());
  EXPECT_TRUE(ProductInstalled(kRestartKazanProduct));
  EXPECT_FALSE(FolderExists(viewer)) << "deployed despite /nodeploy";
  EXPECT_EQ(Steps(Entries(run.log)),
            (std::vector<std::string>{"setup start", "cities started", "city Kazan restart", "setup end"}));
}

TEST_F(SilentSetupTest, CommandLineThatCannotBeFollowedDoesNothingAndSaysWhy) {
  // Both packages are on the medium, so if nothing gets installed, the refusal is the cause and
  // not a missing package.
  PutShellPackage();
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  {
    // Omsk is known and would install, but one unknown city refuses the whole command line before
    // the first step. 87 is the Windows code for an invalid parameter.
    const Outcome run = RunSetup(L"/S /cities=Omsk,Москва");
    EXPECT_EQ(run.code.value_or(~0u), 87u);
    EXPECT_TRUE(run.windowsSeen.empty());
    EXPECT_EQ(Steps(Entries(run.log)),
              (std::vector<std::string>{"setup start", "command line failed", "setup end"}));
    EXPECT_EQ(EntryOf(Entries(run.log), "command line"),
              "command line\tfailed\tНеизвестный город \"Москва\" в ключе /cities.");
  }
  {
    // Without /S the reason is shown.
    ui::Process& windowed = Launch(L"/cities=Omsk");
    const ui::MessageBoxInfo box = ui::WaitForMessageBox(windowed.id(), 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(Narrow(box.text), "Ключи /cities, /noshell и /nodeploy действуют только вместе с /S.\n"
                                "Список ключей и городов: Installer.exe /?");
    EXPECT_EQ(Narrow(box.caption), Narrow(kInstallerCaption));
    EXPECT_TRUE(PressOk(box.window));
    EXPECT_EQ(windowed.WaitForExit(10000).value_or(~0u), 87u);
  }
  // These checks cover both the silent and the windowed attempt above.
  EXPECT_FALSE(ProductInstalled(kShellProduct));
  EXPECT_FALSE(ProductInstalled(kOmsk1Product));
  EXPECT_FALSE(EntryText(L"DisplayVersion"));
}

TEST_F(SilentSetupTest, HelpGoesToTheOutputItWasGiven) {
  const std::wstring output = scratch() + L"help.txt";
  // The child can write to the file only if the handle is marked inheritable here and
  // CreateProcessW is also told to pass handles on.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = file.get();
  startup.hStdError = file.get();
  // Started directly and not through Launch, which would not set the output handles. The string is
  // not const because CreateProcessW may write into the command line it is given.
  std::wstring command = L"\"" + medium() + L"Installer.exe\" /?";
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, scratch().c_str(), &startup,
                             &started));
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  // The child has its own inherited copy. Closing this one leaves no write handle of the test's
  // open when the file is read back.
  file.reset();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 20000));
  DWORD code = ~0u;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  const std::string help = ReadWholeFile(output);
  for (const char* needed : {"/S (/quiet, /silent, /verysilent)", "/cities=Omsk,Новосибирск", "N_Novgorod",
                             "1618  уже работает", "87  неверная командная строка\r\n"})
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  EXPECT_TRUE(NewLogFolders().empty()) << "help did more than help";
}

TEST_F(SilentSetupTest, SecondSetupOrRemovalWhileOneRunsEndsWith1618) {
  RegisterShell();
  PutPackage(L"hold.msi", L"2GISData_Kazan.msi");
  holdFile_ = scratch() + L"hold";
  ASSERT_TRUE(WriteWholeFile(holdFile_, "hold"));
  ui::Process& first = Launch(L"/S /noshell /nodeploy /cities=Kazan", {{L"TARNI_HOLD_FILE", holdFile_}});
  // The package creates this file once it is running, so from here on the first setup is certain
  // to hold the lock. Starting the second one sooner would be a race.
  ASSERT_TRUE(WaitUntil([&] { return FileExists(holdFile_ + L".entered"); }, 60s));

  const Outcome silent = RunSetup(L"/S /noshell");
  EXPECT_EQ(silent.code.value_or(~0u), 1618u);
  EXPECT_TRUE(silent.windowsSeen.empty());
  {
    ui::Process& windowed = Launch(L"");
    const ui::MessageBoxInfo box = ui::WaitForMessageBox(windowed.id(), 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(Narrow(box.text), Narrow(kAnotherRun));
    EXPECT_TRUE(PressOk(box.window));
    EXPECT_EQ(windowed.WaitForExit(10000).value_or(~0u), 1618u);
  }
  {
    // The uninstaller too, before it even looks for an entry (none here: 1605).
    ui::LaunchOptions options;
    options.arguments = L"/S";
    // Held in others_ like the rest. `first` still refers to its process after three more have
    // been added, because a deque does not move its elements when it grows at the end.
    others_.push_back(ui::Launch(UninstallExe(), options));
    EXPECT_EQ(others_.back().WaitForExit(10000).value_or(~0u), 1618u);
  }
  // Removing the hold file lets the package finish. The first setup must then end with 0,
  // undisturbed by the three refused programs.
  DeleteFileW(holdFile_.c_str());
  EXPECT_EQ(first.WaitForExit(60000).value_or(~0u), 0u);
  EXPECT_TRUE(ProductInstalled(kHoldProduct));
  // Once it has ended, the next one runs.
  EXPECT_EQ(RunSetup(L"/S /noshell").code.value_or(~0u), 0u);
}

TEST_F(SilentSetupTest, RunningViewerIsNamedAndNothingIsWrittenUntilItIsClosed) {
  if (LokamirExe().empty()) GTEST_SKIP() << "the viewer is not built";
  const std::wstring viewer = RegisterShell();
  ASSERT_EQ(RunSetup(L"/S /noshell").code.value_or(~0u), 0u);
  const std::string picture = ReadWholeFile(viewer + L"point_f.png");
  // Now the medium differs from what is deployed, so comparing the picture later shows whether a
  // run has written anything.
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"point_f.png", "\x89PNG\r\n\x1a\n a newer picture"));
  const std::wstring path = viewer + L"Lokamir.exe";
  ui::LaunchOptions options;
  options.workingFolder = scratch();
  others_.push_back(ui::Launch(path, options));
  ui::Process& running = others_.back();
  // Waiting for the main window makes sure that the viewer is really up before the setup looks for
  // users of its files.
  ASSERT_TRUE(ui::WaitForWindow(running.id(), L"TfMain", L"", 30000));
  const std::string named =
      "Файлы TarniGPS используются программой:\n" + Narrow(path) + "\nЗакройте её и повторите попытку.";

  {
    const Outcome run = RunSetup(L"/S /noshell");
    EXPECT_EQ(run.code.value_or(~0u), 1603u);
    EXPECT_TRUE(run.windowsSeen.empty());
    // The message has three lines, but a log entry is one line, so the line breaks appear as " /
    // ".
    EXPECT_EQ(EntryOf(Entries(run.log), "deployment"),
              "deployment\tfailed\tФайлы TarniGPS используются программой: / " + Narrow(path) +
                  " / Закройте её и повторите попытку.");
  }
  {
    // The window asks until the user gives up; Retry asks again while it runs.
    StartInstaller();
    app_.Click(kSetupGPS);
    // Retry has to bring the same box again because the viewer still runs. Cancel then ends the
    // attempt, and no further box may follow.
    for (const int answer : {IDRETRY, IDCANCEL}) {
      const std::optional<MessageBoxInfo> box = app_.WaitMessageBox(20s);
      ASSERT_TRUE(box);
      EXPECT_EQ(Narrow(box->text), named);
      // The buttons of a message box have the same identifiers as the answers they return, so the
      // answer finds its button.
      const HWND button = GetDlgItem(box->window, answer);
      ASSERT_NE(nullptr, button);
      ui::PushButton(button);
      // The old box must be gone before the next round, or WaitMessageBox could find it again and
      // take it for the answer to Retry.
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->window); }, 10s));
    }
    EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
    app_.Close();
    EXPECT_EQ(app_.WaitExit(10s).value_or(~0u), 1602u);  // the user cancelled
  }
  EXPECT_EQ(ReadWholeFile(viewer + L"point_f.png"), picture) << "written while the viewer ran";
  EXPECT_TRUE(running.Running()) << "the viewer was ended";

  running.Kill();
  // With the viewer closed the same command succeeds, so the refusal left nothing behind that
  // blocks a later run.
  ASSERT_EQ(RunSetup(L"/S /noshell").code.value_or(~0u), 0u);
  EXPECT_EQ(ReadWholeFile(viewer + L"point_f.png"), ReadWholeFile(sourceFolder() + L"point_f.png"));
}

TEST_F(SilentSetupTest, NewerDeployedVersionIsKeptUnlessForced) {
  const std::wstring viewer = RegisterShell();
  ASSERT_EQ(RunSetup(L"/S /noshell").code.value_or(~0u), 0u);
  const std::optional<std::wstring> ours = EntryText(L"DisplayVersion");
  ASSERT_TRUE(ours);
  {
    // The key is opened in a block of its own, so it is closed again before the next setup works
    // on the entry.
    UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                           key.put()));
    const std::wstring newer = L"99.0.0.0";
    // The size is in bytes and includes the terminator: 8 characters and the terminator make 9 * 2
    // = 18.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), L"DisplayVersion", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(newer.c_str()),
                                            static_cast<DWORD>((newer.size() + 1) * sizeof(wchar_t))));
  }
  const std::string picture = ReadWholeFile(viewer + L"point_f.png");
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"point_f.png", "\x89PNG\r\n\x1a\n an older picture"));

  const Outcome run = RunSetup(L"/S /noshell");
  EXPECT_EQ(run.code.value_or(~0u), 1603u);
  EXPECT_NE(EntryOf(Entries(run.log), "deployment").find("Установлена более новая версия TarniGPS (99.0.0.0)"),
            std::string::npos);
  // Both the files and the entry must be as before, so the version is compared before the first
  // copy.
  EXPECT_EQ(ReadWholeFile(viewer + L"point_f.png"), picture);
  EXPECT_EQ(EntryText(L"DisplayVersion"), L"99.0.0.0");

  EXPECT_EQ(RunSetup(L"/S /noshell /force").code.value_or(~0u), 0u);
  EXPECT_EQ(ReadWholeFile(viewer + L"point_f.png"), ReadWholeFile(sourceFolder() + L"point_f.png"));
  EXPECT_EQ(EntryText(L"DisplayVersion"), ours);
}

TEST_F(SilentSetupTest, WindowedSetupEndsWith1603AfterAFailedStepAndLogsWithLog) {
  const std::wstring viewer = RegisterShell();
  // A source file that is missing makes the deployment fail on the medium's side, with the shell
  // itself in order.
  ASSERT_TRUE(DeleteFileW((sourceFolder() + L"point_f.png").c_str()));
  const std::wstring log = scratch() + L"windowed.log";
  StartInstaller({}, L"/log=\"" + log + L"\"");
  app_.Click(kSetupGPS);
  const std::optional<MessageBoxInfo> box = app_.WaitMessageBox(20s);
  ASSERT_TRUE(box);
  // Only the beginning is compared, as more text may follow the file's name.
  EXPECT_EQ(0u, box->text.rfind(L"Cannot open file \"" + sourceFolder() + L"point_f.png\".", 0)) << Narrow(box->text);
  EXPECT_TRUE(PressOk(box->window));
  app_.Close();
  // Closing the window is a normal end for the user, yet the failed step is remembered and decides
  // the exit code.
  EXPECT_EQ(app_.WaitExit(10s).value_or(~0u), 1603u);
  const std::vector<std::string> entries = Entries(ReadWholeFile(log));
  EXPECT_EQ(Steps(entries), (std::vector<std::string>{"setup start", "deployment failed", "setup end"}));
  // The log has to begin with the very text the user saw, and may add to it.
  EXPECT_EQ(EntryOf(entries, "deployment").rfind("deployment\tfailed\t" + Narrow(box->text), 0), 0u);
}

}  // namespace
}  // namespace tarni::test
