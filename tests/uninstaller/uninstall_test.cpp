// The entry in Windows' list of programs that the viewer deployment
// registers, and the uninstaller that the entry's command runs: what it
// asks, what it removes and keeps, a running viewer, a file that cannot be
// removed, the silent switch and the uninstaller's removal of itself; and
// the uninstaller's and the deployment's routines called in the test's own
// process with a call log, for what Wine cannot show by its effect (it
// keeps no permissions and makes no reparse points).
#include "installer_fixture.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <wrl/client.h>

#include <algorithm>
#include <deque>

#include "Deployment.h"
#include "SelfRemoval.h"
#include "WinPlatform.h"
#include "call_log.h"
#include "build_path.h"
#include "file_tree.h"
#include "tarni/setup/elevated_com.h"
#include "tarni/sha256.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;
using tarni::win::SystemErrorText;
using tarni::win::UniqueHandle;
using tarni::win::UniqueKey;
using tarni::win::Widen;
namespace ui = tarni::uidriver;

constexpr wchar_t kDeployed[] = L"Программа GPS навигации установлена";
constexpr wchar_t kCaption[] = L"Удаление программы TarniGPS";
constexpr wchar_t kConfirm[] = L"Удалить программу TarniGPS?";
constexpr wchar_t kRemoved[] = L"Программа TarniGPS удалена.";
constexpr wchar_t kVersion[] = L"" TARNI_PROJECT_VERSION;
// Into the viewer's folder; the uninstaller goes into its own folder.
constexpr const wchar_t* kCopied[] = {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"};

// The viewer's window contract (viewer/include/control_ids.h).
constexpr wchar_t kViewerClass[] = L"TfMain";
constexpr int kViewerClose = 117;

// A value of the entry in the given view, as text (numbers in decimal);
// nothing when the key or value is missing.
std::optional<std::wstring> EntryValue(const wchar_t* name, REGSAM view = KEY_WOW64_64KEY) {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  BYTE data[8192] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegQueryValueExW(key.get(), name, nullptr, &type, data, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type == REG_DWORD) return std::to_wstring(*reinterpret_cast<const DWORD*>(data));
  if (type == REG_SZ) return std::wstring(reinterpret_cast<const wchar_t*>(data));
  return L"(type " + std::to_wstring(type) + L")";
}

bool EntryExists(REGSAM view = KEY_WOW64_64KEY) {
  UniqueKey key;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_QUERY_VALUE | view, key.put()) == ERROR_SUCCESS;
}

// The executables of the running processes whose path begins with `folder`.
std::vector<std::wstring> ProcessesUnder(const std::wstring& folder) {
  std::vector<std::wstring> found;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    wchar_t path[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (process && QueryFullProcessImageNameW(process.get(), 0, path, &size) &&
        _wcsnicmp(path, folder.c_str(), folder.size()) == 0)
      found.emplace_back(path, size);
  }
  return found;
}

// Ends the processes running the stand-in `program`.
void EndProcessesOf(const std::wstring& program) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    const UniqueHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    wchar_t path[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (process && QueryFullProcessImageNameW(process.get(), 0, path, &size) && _wcsicmp(path, program.c_str()) == 0) {
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 5000);
    }
  }
}

// Windows' list of files to remove at the next restart: pairs of an NT path
// and an empty destination, each ended by a null.
constexpr wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
std::vector<std::wstring> PendingRemovals() {
  std::vector<std::wstring> strings;
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return strings;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return strings;
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                   &size);
  data.resize(size / sizeof(wchar_t));
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t end = data.find(L'\0', at);
    strings.push_back(data.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  return strings;
}

bool RemovalPending(const std::wstring& path) {
  const std::vector<std::wstring> strings = PendingRemovals();
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2)
    if (_wcsicmp(strings[i].c_str(), (L"\\??\\" + path).c_str()) == 0 && strings[i + 1].empty()) return true;
  return false;
}

// Takes the test's own paths off that list, leaving everyone else's.
void ForgetPendingRemovalsUnder(const std::wstring& folder) {
  const std::vector<std::wstring> strings = PendingRemovals();
  std::wstring kept;
  bool changed = false;
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    if (_wcsnicmp(strings[i].c_str(), (L"\\??\\" + folder).c_str(), folder.size() + 4) == 0) {
      changed = true;
      continue;
    }
    kept += strings[i] + L'\0' + strings[i + 1] + L'\0';
  }
  if (!changed) return;
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
  if (kept.empty()) {
    RegDeleteValueW(key.get(), L"PendingFileRenameOperations");
    return;
  }
  kept += L'\0';
  RegSetValueExW(key.get(), L"PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                 static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
}

// The program and arguments of a command line "\"program\" arguments".
std::pair<std::wstring, std::wstring> SplitCommand(const std::wstring& command) {
  if (command.size() < 2 || command[0] != L'"') return {};
  const std::size_t close = command.find(L'"', 1);
  if (close == std::wstring::npos) return {};
  std::wstring arguments = command.substr(close + 1);
  if (!arguments.empty() && arguments[0] == L' ') arguments.erase(0, 1);
  return {command.substr(1, close - 1), arguments};
}

// The second stage's folders in the system's temporary folder.
std::vector<std::wstring> SecondStageFolders() { return ItemsIn(SystemTempFolder(), L"TarniGPS-uninstall-*"); }
bool SecondStageRunning() {
  for (const std::wstring& folder : SecondStageFolders())
    if (!ProcessesUnder(folder + L"\\").empty()) return true;
  return false;
}

class UninstallTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (HasFatalFailure()) return;
    secondStagesBefore_ = SecondStageFolders();
    desktop_ = scratch() + L"Desktop\\";
    MakeFolders(desktop_);
    redirect_.emplace(desktop_.substr(0, desktop_.size() - 1));
    const std::wstring exe = RegisterFakeShell();
    shell_ = exe;
    plugins_ = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Plugins\\";
    viewer_ = plugins_ + L"Tarni Ostrel\\";
  }
  void TearDown() override {
    for (ui::Process& process : uninstallers_) process.Kill();
    // The uninstaller's second stage runs from the system's temporary folder
    // (its folders there go with the base's log folders).
    WaitUntil([&] { return !SecondStageRunning(); }, 20s);
    ForgetPendingRemovalsUnder(scratch());
    ForgetPendingRemovalsUnder(SystemTempFolder() + L"TarniGPS-uninstall-");
    InstallerTest::TearDown();
    redirect_.reset();
  }

  std::wstring Link() const { return desktop_ + L"TarniGPS.lnk"; }
  std::wstring Own() const { return UninstallerFolder() + L"Uninstall.exe"; }

  // The deployment button, as the user clicks it; then the window is
  // closed, since a setup program holds off every removal while it runs.
  void Deploy() {
    if (!app_.Running()) StartInstaller();
    app_.Click(kSetupGPS);
    ExpectMessage(kDeployed);
    app_.Close();
    ASSERT_TRUE(app_.WaitExit(10s));
  }

  // Runs the entry's command (UninstallString, or with `quiet`
  // QuietUninstallString) as the list of programs does, with the test's
  // TEMP.
  ui::Process& RunEntryCommand(bool quiet = false) {
    const auto command = EntryValue(quiet ? L"QuietUninstallString" : L"UninstallString");
    EXPECT_TRUE(command) << "no uninstall command in the entry";
    const auto [program, arguments] = SplitCommand(command.value_or(L""));
    return Run(program, arguments);
  }
  ui::Process& Run(const std::wstring& program, const std::wstring& arguments) {
    ui::LaunchOptions options;
    options.arguments = arguments;
    options.workingFolder = scratch();
    options.environment = {{L"TEMP", temp().substr(0, temp().size() - 1)},
                           {L"TMP", temp().substr(0, temp().size() - 1)}};
    uninstallers_.push_back(ui::Launch(program, options));
    EXPECT_TRUE(uninstallers_.back()) << "could not start " << Narrow(program) << ": " << ui::LastLaunchError();
    return uninstallers_.back();
  }

  // Expects a box of the uninstaller with `text`, and presses the button
  // `id` (IDYES, IDRETRY, IDOK, ...).
  void Answer(ui::Process& process, const std::wstring& text, int id, ui::Icon icon) {
    const ui::MessageBoxInfo box = ui::WaitForMessageBox(process.id(), 20000);
    ASSERT_TRUE(box) << "no message box; expected: " << Narrow(text);
    EXPECT_EQ(Narrow(text), Narrow(box.text));
    EXPECT_EQ(Narrow(kCaption), Narrow(box.caption));
    // Read by colour: a question is as blue as information.
    EXPECT_EQ(icon == ui::Icon::kQuestion ? ui::Icon::kInformation : icon, box.icon);
    const HWND button = GetDlgItem(box.window, id);
    ASSERT_NE(nullptr, button) << "the box has no button " << id;
    ui::PushButton(button);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.window); }, 10s));
  }

  void ExpectAllOursGone() {
    // The uninstaller's second stage removes it and its folder once it has ended.
    EXPECT_TRUE(WaitUntil([&] { return !FolderExists(UninstallerFolder()); }, 20s)) << "the uninstaller's folder stayed";
    EXPECT_FALSE(FileExists(plugins_ + L"Markolin.dgxpi"));
    for (const wchar_t* name : kCopied) EXPECT_FALSE(FileExists(viewer_ + name)) << Narrow(name);
    EXPECT_FALSE(FileExists(Link()));
    EXPECT_FALSE(EntryExists());
  }
  void ExpectAllOursThere() {
    EXPECT_TRUE(FileExists(plugins_ + L"Markolin.dgxpi"));
    for (const wchar_t* name : kCopied) EXPECT_TRUE(FileExists(viewer_ + name)) << Narrow(name);
    EXPECT_TRUE(FileExists(Own()));
    EXPECT_TRUE(FileExists(Link()));
    EXPECT_TRUE(EntryExists());
  }

  // The second stage's folders made since the test began.
  std::vector<std::wstring> NewSecondStageFolders() const {
    std::vector<std::wstring> made;
    for (const std::wstring& folder : SecondStageFolders())
      if (std::find(secondStagesBefore_.begin(), secondStagesBefore_.end(), folder) == secondStagesBefore_.end())
        made.push_back(folder);
    return made;
  }

  std::wstring desktop_, shell_, plugins_, viewer_;
  std::vector<std::wstring> secondStagesBefore_;
  std::optional<DesktopRedirect> redirect_;
  std::deque<ui::Process> uninstallers_;  // references to them stay valid
};

TEST_F(UninstallTest, DeploymentRegistersOneEntryInTheProgramsOwnView) {
  Deploy();
  Deploy();  // a second deployment updates the same entry
  const std::wstring quoted = L"\"" + Own() + L"\"";
  const struct {
    const wchar_t* name;
    std::wstring value;
  } values[] = {
      {L"DisplayName", std::wstring(L"TarniGPS ") + kVersion},
      {L"DisplayVersion", kVersion},
      {L"Publisher", L"TarniGPS"},
      {L"InstallLocation", viewer_},
      {L"DisplayIcon", viewer_ + L"Lokamir.exe,0"},
      {L"NoModify", L"1"},
      {L"NoRepair", L"1"},
      {L"UninstallString", quoted},
      {L"QuietUninstallString", quoted + L" /S"},
  };
  for (const auto& v : values) EXPECT_EQ(Narrow(v.value), Narrow(EntryValue(v.name).value_or(L"(none)"))) << Narrow(v.name);
  std::uint64_t bytes = ReadWholeFile(plugins_ + L"Markolin.dgxpi").size();
  for (const wchar_t* name : kCopied) bytes += ReadWholeFile(viewer_ + name).size();
  bytes += ReadWholeFile(Own()).size();
  EXPECT_EQ(std::to_wstring((bytes + 1023) / 1024), EntryValue(L"EstimatedSize").value_or(L"(none)"));
  // The uninstaller in its own folder under Program Files is the medium's;
  // none beside the viewer.
  EXPECT_EQ(ReadWholeFile(sourceFolder() + L"Uninstall.exe"), ReadWholeFile(Own()));
  EXPECT_FALSE(FileExists(viewer_ + L"Uninstall.exe"));
  // The x86_64 build registers in the 64-bit view only.
  EXPECT_FALSE(EntryExists(KEY_WOW64_32KEY));

  // The record: each item once, the files with what they hold.
  UniqueKey key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                                         key.put()));
  wchar_t record[16384] = {};
  DWORD size = sizeof record - 2 * sizeof(wchar_t);
  DWORD type = 0;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueExW(key.get(), L"TarniGPSItems", nullptr, &type, reinterpret_cast<BYTE*>(record), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
  std::vector<std::string> lines;
  for (const wchar_t* line = record; *line; line += wcslen(line) + 1) lines.push_back(Narrow(line));
  const auto file = [&](const std::wstring& path) {
    const std::string content = ReadWholeFile(path);
    return "file|" + Narrow(path) + "|" + std::to_string(content.size()) + "|" + tarni::Sha256Hex(content);
  };
  // The geo: scheme was free at the first deployment only, which made it;
  // the second left it alone, and its item stays recorded.
  const std::string command = "\"" + Narrow(viewer_) + "Lokamir.exe\" \"%1\"";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "regkey|HKLM\\Software\\Classes\\geo|" + command, "folder|" + Narrow(UninstallerFolder()),
                       file(plugins_ + L"Markolin.dgxpi"), "folder|" + Narrow(viewer_),
                       "rewritten|" + Narrow(viewer_ + L"Tarni.bin"), file(viewer_ + L"Markolin.dll"),
                       file(viewer_ + L"Lokamir.exe"), file(viewer_ + L"point_f.png"),
                       file(Own()),
                       "shortcut|" + Narrow(Link()) + "|" + Narrow(viewer_ + L"Lokamir.exe"),
                       "regkey|HKLM\\Software\\Classes\\TarniGPS.Position|", "regkey|HKLM\\Software\\TarniGPS|",
                       "regvalue|HKLM\\Software\\RegisteredApplications|TarniGPS",
                       "regvalue|HKLM\\Software\\Classes\\.gpx\\OpenWithProgids|TarniGPS.Position",
                       "regvalue|HKLM\\Software\\Classes\\.kml\\OpenWithProgids|TarniGPS.Position"}));
}

TEST_F(UninstallTest, EntryCommandAsksOnceRemovesOursAndItselfAndKeepsTheRest) {
  Deploy();
  app_.Close();
  ASSERT_TRUE(app_.WaitExit(10s));
  // Someone else's file beside the plug-in's descriptor.
  ASSERT_TRUE(WriteWholeFile(plugins_ + L"Другой модуль.dgxpi", "someone else's"));

  ui::Process& uninstaller = RunEntryCommand();
  Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
  Answer(uninstaller, kRemoved, IDOK, ui::Icon::kInformation);
  EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));

  // The viewer's folder goes with its files; the second stage removes the
  // uninstaller and then its empty folder.
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(viewer_); }, 20s)) << "the viewer folder stayed";
  ExpectAllOursGone();
  EXPECT_EQ("someone else's", ReadWholeFile(plugins_ + L"Другой модуль.dgxpi"));
  EXPECT_TRUE(FileExists(shell_));
  EXPECT_TRUE(FolderExists(plugins_));

  // The copy that did it waits in a folder of its own in the system's
  // temporary folder, never the user's, for the next restart.
  ASSERT_TRUE(WaitUntil([&] { return !SecondStageRunning(); }, 20s));
  EXPECT_TRUE(ItemsIn(temp(), L"*").empty()) << Narrow(ItemsIn(temp(), L"*")[0]);
  const std::vector<std::wstring> copies = NewSecondStageFolders();
  ASSERT_EQ(1u, copies.size());
  EXPECT_TRUE(RemovalPending(copies[0] + L"\\Uninstall.exe"));
  EXPECT_TRUE(RemovalPending(copies[0]));
}

TEST_F(UninstallTest, ChangedViewerIsKeptAndNamed) {
  Deploy();
  const std::wstring viewer = viewer_ + L"Lokamir.exe";
  const std::string patched = ReadWholeFile(viewer) + "patched";
  ASSERT_TRUE(WriteWholeFile(viewer, patched));

  ui::Process& uninstaller = RunEntryCommand();
  Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
  Answer(uninstaller,
         std::wstring(kRemoved) + L"\nЭти файлы изменены после установки, они оставлены на месте:\n" + viewer, IDOK,
         ui::Icon::kWarning);
  EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(Own()); }, 20s)) << "the uninstaller stayed";
  // (Wine lists a folder only with others allowed to delete it, which the
  // second stage does not allow while it holds the folder: it is let end.)
  EXPECT_TRUE(WaitUntil([&] { return !SecondStageRunning(); }, 20s));
  EXPECT_EQ(patched, ReadWholeFile(viewer));
  EXPECT_EQ(std::vector<std::wstring>{viewer}, ItemsIn(viewer_, L"*"));
  EXPECT_FALSE(EntryExists());
  EXPECT_FALSE(FileExists(Link()));
}

TEST_F(UninstallTest, RunningViewerIsNamedUntilTheUserClosesIt) {
  if (LokamirExe().empty()) GTEST_SKIP() << "the viewer is not built";
  Deploy();
  const std::wstring path = viewer_ + L"Lokamir.exe";
  ui::LaunchOptions fromShortcut;
  fromShortcut.workingFolder = viewer_;
  ui::Process viewer = ui::Launch(path, fromShortcut);
  ASSERT_TRUE(viewer);
  const HWND window = ui::WaitForWindow(viewer.id(), kViewerClass, L"", 30000);
  ASSERT_NE(nullptr, window);
  const std::wstring named =
      L"Программа TarniGPS открыта:\n" + path + L"\nЗакройте её и повторите попытку.";

  {
    // Retry while it runs asks again; Cancel leaves everything.
    ui::Process& uninstaller = RunEntryCommand();
    Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
    Answer(uninstaller, named, IDRETRY, ui::Icon::kWarning);
    Answer(uninstaller, named, IDCANCEL, ui::Icon::kWarning);
    EXPECT_EQ(1602u, uninstaller.WaitForExit(10000).value_or(~0u));
    EXPECT_TRUE(viewer.Running()) << "the viewer was ended";
    ExpectAllOursThere();
  }
  {
    // Silent: nothing asked, nothing removed, the exit code says why.
    ui::Process& uninstaller = RunEntryCommand(true);
    EXPECT_TRUE(ui::NoMessageBoxFor(uninstaller.id(), 1000));
    EXPECT_EQ(2u, uninstaller.WaitForExit(10000).value_or(~0u));
    EXPECT_TRUE(viewer.Running()) << "the viewer was ended";
    ExpectAllOursThere();
  }
  {
    // Closed by the user while the question is up: Retry goes on.
    ui::Process& uninstaller = RunEntryCommand();
    Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
    ASSERT_TRUE(ui::WaitForMessageBox(uninstaller.id(), 20000));
    ui::PushButton(ui::Control(window, kViewerClose));
    EXPECT_EQ(0u, viewer.WaitForExit(10000).value_or(~0u)) << "the viewer did not end by its own close";
    // The stand-in shell that COM started for the viewer: Wine starts a
    // local server in its client's working folder (Windows, in the system
    // folder), which holds that folder while it runs.
    EndProcessesOf(shell_);
    Answer(uninstaller, named, IDRETRY, ui::Icon::kWarning);
    Answer(uninstaller, kRemoved, IDOK, ui::Icon::kInformation);
    EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));
    EXPECT_TRUE(WaitUntil([&] { return !FolderExists(viewer_); }, 20s))
        << "left in the viewer folder: " << Narrow(ItemsIn(viewer_, L"*").empty() ? L"" : ItemsIn(viewer_, L"*")[0]);
    ExpectAllOursGone();
  }
}

TEST_F(UninstallTest, SilentSwitchAsksNothing) {
  // The entry's QuietUninstallString (/S), and /quiet as well.
  for (const bool entryCommand : {true, false}) {
    SCOPED_TRACE(entryCommand ? "QuietUninstallString" : "/QUIET");
    Deploy();
    ui::Process& uninstaller = entryCommand ? RunEntryCommand(true) : Run(Own(), L"/QUIET");
    EXPECT_TRUE(ui::NoMessageBoxFor(uninstaller.id(), 1000));
    EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));
    EXPECT_TRUE(WaitUntil([&] { return !FolderExists(viewer_); }, 20s));
    ExpectAllOursGone();
  }
}

TEST_F(UninstallTest, FileThatCannotBeRemovedIsNamedAndTheEntryStaysForAnotherTry) {
  Deploy();
  const std::wstring library = viewer_ + L"Markolin.dll";
  {
    // Held as the running map shell holds its plug-in library.
    const UniqueHandle held(
        CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ui::Process& uninstaller = RunEntryCommand();
    Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
    Answer(uninstaller,
           L"Не удалось удалить файл \"" + library + L"\". " + SystemErrorText(ERROR_SHARING_VIOLATION) +
               L"\nПрограмма TarniGPS удалена не полностью. Закройте программы, которые могут использовать эти "
               L"файлы, и запустите удаление ещё раз.",
           IDOK, ui::Icon::kError);
    EXPECT_EQ(1603u, uninstaller.WaitForExit(10000).value_or(~0u));
  }
  // The rest is gone; the library, the uninstaller and the entry stay.
  EXPECT_TRUE(FileExists(library));
  EXPECT_TRUE(FileExists(Own()));
  EXPECT_TRUE(EntryExists());
  EXPECT_FALSE(FileExists(viewer_ + L"Lokamir.exe"));
  EXPECT_FALSE(FileExists(Link()));
  EXPECT_TRUE(NewSecondStageFolders().empty()) << "the uninstaller began removing itself";

  ui::Process& again = RunEntryCommand(true);
  EXPECT_EQ(0u, again.WaitForExit(10000).value_or(~0u));
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(viewer_); }, 20s));
  ExpectAllOursGone();
}

TEST_F(UninstallTest, WithoutAnEntryNothingIsTouched) {
  ui::Process& silent = Run(UninstallExe(), L"/S");
  EXPECT_TRUE(ui::NoMessageBoxFor(silent.id(), 500));
  EXPECT_EQ(1605u, silent.WaitForExit(10000).value_or(~0u));
  ui::Process& asked = Run(UninstallExe(), L"");
  Answer(asked, L"Программа TarniGPS не установлена.", IDOK, ui::Icon::kInformation);
  EXPECT_EQ(1605u, asked.WaitForExit(10000).value_or(~0u));
  EXPECT_TRUE(FileExists(UninstallExe()));
}

TEST_F(UninstallTest, HandoffFileHeldOpenGoesAtTheRestartAndTheEntryWithTheRest) {
  Deploy();
  app_.Close();
  ASSERT_TRUE(app_.WaitExit(10s));
  const std::wstring handoff = viewer_ + L"Tarni.bin";
  {
    // Held as the viewer holds it while it writes a position (anyone may).
    const UniqueHandle held(CreateFileW(handoff.c_str(), FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ui::Process& uninstaller = RunEntryCommand();
    Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
    Answer(uninstaller,
           std::wstring(kRemoved) +
               L"\nЭти файлы открыты в другой программе, они будут удалены при следующем запуске Windows:\n" +
               handoff,
           IDOK, ui::Icon::kInformation);
    // Removed, with a file waiting for the restart.
    EXPECT_EQ(3010u, uninstaller.WaitForExit(10000).value_or(~0u));
  }
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(Own()); }, 20s)) << "the uninstaller stayed";
  EXPECT_TRUE(WaitUntil([&] { return !SecondStageRunning(); }, 20s));  // (see above)
  // The entry and everything else are gone; the file and then its folder
  // go at the restart.
  EXPECT_FALSE(EntryExists());
  EXPECT_EQ(std::vector<std::wstring>{handoff}, ItemsIn(viewer_, L"*"));
  EXPECT_FALSE(FileExists(Link()));
  EXPECT_TRUE(RemovalPending(handoff));
  EXPECT_TRUE(RemovalPending(viewer_.substr(0, viewer_.size() - 1)));
}

TEST_F(UninstallTest, ItemReplacedByALinkIsKeptAndNamedAndWhatItPointsAtIsLeft) {
  Deploy();
  app_.Close();
  ASSERT_TRUE(app_.WaitExit(10s));
  // Another file with the very content of the deployed viewer: only the
  // link gives it away.
  const std::wstring viewer = viewer_ + L"Lokamir.exe", elsewhere = scratch() + L"Someone else.exe";
  const std::string content = ReadWholeFile(viewer);
  ASSERT_TRUE(WriteWholeFile(elsewhere, content));
  ASSERT_TRUE(DeleteFileW(viewer.c_str()));
  if (!MakeUnixLink(elsewhere, viewer)) GTEST_SKIP() << "no symbolic link could be made here";

  ui::Process& uninstaller = RunEntryCommand();
  Answer(uninstaller, kConfirm, IDYES, ui::Icon::kQuestion);
  Answer(uninstaller,
         std::wstring(kRemoved) + L"\nЭти файлы изменены после установки, они оставлены на месте:\n" + viewer, IDOK,
         ui::Icon::kWarning);
  EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(Own()); }, 20s)) << "the uninstaller stayed";
  ASSERT_TRUE(WaitUntil([&] { return !SecondStageRunning(); }, 20s));  // (see above)
  EXPECT_EQ(content, ReadWholeFile(elsewhere));
  EXPECT_EQ(std::vector<std::wstring>{viewer}, ItemsIn(viewer_, L"*"));
  EXPECT_FALSE(EntryExists());
}

// --- The routines in the test's own process ------------------------------

using ElevatedRoutinesTest = InstallerTest;
namespace uninstaller = tarni::uninstaller;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
  return text;
}

// The call log's lines that name `text`.
std::vector<std::string> CallsNaming(const CallLog& log, const std::wstring& text) {
  std::vector<std::string> found;
  for (const std::string& line : log.Lines())
    if (line.find(Narrow(text)) != std::string::npos) found.push_back(line);
  return found;
}

// Opened once without following a link (FILE_FLAG_OPEN_REPARSE_POINT),
// with the right to delete and nobody else allowed to write or delete;
// access DELETE | SYNCHRONIZE | FILE_READ_DATA | FILE_READ_ATTRIBUTES |
// FILE_WRITE_ATTRIBUTES, share FILE_SHARE_READ.
std::string OpenedOnce(const std::wstring& path, const char* flags = "0x8200000") {
  return "CreateFileW " + Narrow(path) + " access=0x110181 share=0x1 disposition=3 -> #" + Narrow(path) +
         " flags=" + flags;
}

TEST_F(ElevatedRoutinesTest, EachRecordedItemIsCheckedAndRemovedThroughTheOneHandleItWasOpenedWith) {
  uninstaller::WinUninstallPlatform platform;
  const std::wstring folder = scratch() + L"Папка программы\\";
  MakeFolders(folder);
  const std::wstring file = folder + L"Lokamir.exe", readOnly = folder + L"point_f.png";
  ASSERT_TRUE(WriteWholeFile(file, "MZ viewer"));
  ASSERT_TRUE(WriteWholeFile(readOnly, "PNG"));
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // Not empty: left, with all it holds.
  platform.RemoveFolderIfEmpty(Narrow(folder));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(2u, ItemsIn(folder, L"*").size());

  CallLog log;
  ASSERT_TRUE(log.patched());
  {
    uninstaller::Opened opened = platform.Open(Narrow(file));
    ASSERT_EQ(uninstaller::Opened::Kind::Open, opened.kind) << opened.error;
    const uninstaller::FileState state = opened.item->Content();
    EXPECT_EQ(uninstaller::FileState::Kind::Present, state.kind);
    EXPECT_EQ(9u, state.size);
    EXPECT_EQ(tarni::Sha256Hex("MZ viewer"), state.sha256);
    EXPECT_EQ(std::nullopt, opened.item->Remove());
  }
  EXPECT_FALSE(FileExists(file));
  // Checked and removed by the handle, never by the path again.
  EXPECT_EQ(CallsNaming(log, file), (std::vector<std::string>{OpenedOnce(file), "SetFileInformationByHandle #" +
                                                                  Narrow(file) + " delete=1",
                                                              "CloseHandle #" + Narrow(file)}));
  const DWORD writable = GetFileAttributesW(readOnly.c_str()) & ~FILE_ATTRIBUTE_READONLY;
  {
    // A read-only one is made writable through the same handle first.
    uninstaller::Opened opened = platform.Open(Narrow(readOnly));
    ASSERT_EQ(uninstaller::Opened::Kind::Open, opened.kind) << opened.error;
    EXPECT_EQ(std::nullopt, opened.item->Remove());
  }
  EXPECT_FALSE(FileExists(readOnly));
  EXPECT_EQ(CallsNaming(log, readOnly),
            (std::vector<std::string>{OpenedOnce(readOnly),
                                      "SetFileInformationByHandle #" + Narrow(readOnly) + " attributes=" +
                                          Hex(writable ? writable : FILE_ATTRIBUTE_NORMAL),
                                      "SetFileInformationByHandle #" + Narrow(readOnly) + " delete=1",
                                      "CloseHandle #" + Narrow(readOnly)}));

  // The folder, once empty: opened as a folder without following a link,
  // removed through its handle.
  platform.RemoveFolderIfEmpty(Narrow(folder));
  EXPECT_FALSE(FolderExists(folder));
  std::vector<std::string> folderCalls;
  for (const std::string& line : CallsNaming(log, folder))
    if (line.find(Narrow(file)) == std::string::npos && line.find(Narrow(readOnly)) == std::string::npos)
      folderCalls.push_back(line);
  ASSERT_EQ(3u, folderCalls.size()) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(0u, folderCalls[0].rfind("CreateFileW " + Narrow(folder) + " access=0x110181 share=0x7 disposition=3 ", 0))
      << folderCalls[0];
  EXPECT_NE(std::string::npos, folderCalls[0].find(" flags=0x2200000")) << folderCalls[0];
  EXPECT_EQ("SetFileInformationByHandle #" + Narrow(folder) + " delete=1", folderCalls[1]);
}

TEST_F(ElevatedRoutinesTest, ShortcutTargetIsReadFromTheBytesOfTheOpenHandle) {
  const std::wstring link = scratch() + L"Рабочий стол\\TarniGPS.lnk";
  MakeFolders(scratch() + L"Рабочий стол");
  const std::wstring target = L"C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\Lokamir.exe";
  {
    const tarni::win::ComApartment com(COINIT_APARTMENTTHREADED);
    Microsoft::WRL::ComPtr<IShellLinkW> shellLink;
    ASSERT_TRUE(SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shellLink))));
    shellLink->SetPath(target.c_str());
    Microsoft::WRL::ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(shellLink.As(&file)));
    ASSERT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
  }
  const tarni::win::ComApartment com(COINIT_APARTMENTTHREADED);
  uninstaller::WinUninstallPlatform platform;
  CallLog log;
  ASSERT_TRUE(log.patched());
  {
    uninstaller::Opened opened = platform.Open(Narrow(link));
    ASSERT_EQ(uninstaller::Opened::Kind::Open, opened.kind) << opened.error;
    EXPECT_EQ(Narrow(target), opened.item->ShortcutTarget().value_or("(none)"));
    EXPECT_EQ(std::nullopt, opened.item->Remove());
  }
  EXPECT_FALSE(FileExists(link));
  // The link object is given the bytes; it never opens the file by name.
  EXPECT_EQ(CallsNaming(log, link), (std::vector<std::string>{OpenedOnce(link), "SetFileInformationByHandle #" +
                                                                  Narrow(link) + " delete=1",
                                                              "CloseHandle #" + Narrow(link)}));
}

TEST_F(ElevatedRoutinesTest, ItemReachedThroughALinkIsRefusedAndOneHeldOpenIsInUse) {
  uninstaller::WinUninstallPlatform platform;
  const std::wstring file = scratch() + L"Lokamir.exe";
  ASSERT_TRUE(WriteWholeFile(file, "MZ viewer"));

  // Wine's drive Z: is a link to the Unix root: the same file by a path
  // through it is reached through a link, as a folder swapped for a
  // junction would be on Windows.
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName && FolderExists(L"Z:\\")) {
    char* name = unixName(file.c_str());
    ASSERT_NE(nullptr, name);
    std::wstring throughLink = L"Z:" + Widen(name);
    HeapFree(GetProcessHeap(), 0, name);
    for (wchar_t& c : throughLink)
      if (c == L'/') c = L'\\';
    ASSERT_TRUE(FileExists(throughLink)) << Narrow(throughLink);
    const uninstaller::Opened opened = platform.Open(Narrow(throughLink));
    EXPECT_EQ(uninstaller::Opened::Kind::Refused, opened.kind) << Narrow(throughLink);
    EXPECT_FALSE(opened.item);
    EXPECT_EQ("MZ viewer", ReadWholeFile(file));
  }

  // Held open with the right to write: its checks cannot be trusted while
  // someone may write it, so it is not opened at all.
  {
    const UniqueHandle held(CreateFileW(file.c_str(), FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const uninstaller::Opened opened = platform.Open(Narrow(file));
    EXPECT_EQ(uninstaller::Opened::Kind::InUse, opened.kind);
    EXPECT_EQ(Narrow(SystemErrorText(ERROR_SHARING_VIOLATION)), opened.error);
  }
  EXPECT_EQ(uninstaller::Opened::Kind::Missing, platform.Open(Narrow(scratch() + L"нет.exe")).kind);
  EXPECT_EQ("MZ viewer", ReadWholeFile(file));
}

TEST_F(ElevatedRoutinesTest, SecondStageStartsFromANewFolderOnlyAdministratorsMayWriteWithOneInheritedHandle) {
  const std::wstring folder = scratch() + L"Tarni Ostrel\\";
  MakeFolders(folder);
  const std::wstring original = folder + L"Uninstall.exe";
  CopyOrFail(UninstallExe(), original);
  const std::vector<std::wstring> before = SecondStageFolders();

  CallLog log;
  ASSERT_TRUE(log.patched());
  uninstaller::StartSecondStage(original, true);
  std::vector<std::string> calls;
  for (const std::string& line : log.Lines())
    if (line.rfind("CreateDirectoryW ", 0) == 0 || line.rfind("UpdateProcThreadAttribute ", 0) == 0 ||
        line.rfind("CreateProcessW ", 0) == 0)
      calls.push_back(line);
  std::vector<std::wstring> made;
  for (const std::wstring& f : SecondStageFolders())
    if (std::find(before.begin(), before.end(), f) == before.end()) made.push_back(f);
  ASSERT_EQ(1u, made.size());
  const std::wstring copy = made[0] + L"\\Uninstall.exe";
  // The copy, running, waits for this process: ended here.
  for (const std::wstring& program : ProcessesUnder(made[0] + L"\\")) EndProcessesOf(program);

  const std::wstring prefix = SystemTempFolder() + L"TarniGPS-uninstall-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  EXPECT_EQ(0, _wcsnicmp(prefix.c_str(), made[0].c_str(), prefix.size())) << Narrow(made[0]);
  ASSERT_EQ(3u, calls.size()) << ::testing::PrintToString(log.Lines());
  // Made new, not inherited: full control for SYSTEM and Administrators,
  // nothing for anyone else.
  EXPECT_EQ("CreateDirectoryW " + Narrow(made[0]) + " owner=S-1-5-32-544 protected S-1-5-18:0x1f01ff S-1-5-32-544:0x1f01ff",
            calls[0]);
  // One handle listed, the only one the copy inherits; it works in its own
  // folder.
  EXPECT_EQ("UpdateProcThreadAttribute handle-list 1", calls[1]);
  EXPECT_EQ(0u, calls[2].rfind("CreateProcessW " + Narrow(copy) + " | \"" + Narrow(copy) + "\" /finish-removal ", 0))
      << calls[2];
  const std::string ending =
      " \"" + Narrow(original) + "\" /and-folder | " + Narrow(made[0]) + " | inherits | extended";
  EXPECT_EQ(ending, calls[2].substr(calls[2].size() - std::min(ending.size(), calls[2].size()))) << calls[2];
  EXPECT_EQ(ReadWholeFile(UninstallExe()), ReadWholeFile(copy));
  EXPECT_TRUE(FileExists(original));
  tarni::uidriver::RemoveTree(made[0] + L"\\");
}

TEST_F(ElevatedRoutinesTest, DeployedFolderIsMadeWithItsOwnProtectedPermissions) {
  const std::wstring folder = scratch() + L"2GIS\\Plugins\\Tarni Ostrel";
  MakeFolders(scratch() + L"2GIS\\Plugins");
  CallLog log;
  ASSERT_TRUE(log.patched());
  DWORD error = 0;
  EXPECT_TRUE(tarni::installer::CreateDeployedFolder(folder, error));
  EXPECT_FALSE(tarni::installer::CreateDeployedFolder(folder, error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), error);
  const std::vector<std::string> calls = CallsNaming(log, folder);
  ASSERT_EQ(2u, calls.size()) << ::testing::PrintToString(log.Lines());
  // Not inherited from the shell's folder: full control for SYSTEM and
  // Administrators, reading and running for Users.
  EXPECT_EQ("CreateDirectoryW " + Narrow(folder) +
                " owner=S-1-5-32-544 protected S-1-5-18:0x1f01ff S-1-5-32-544:0x1f01ff S-1-5-32-545:0x1200a9",
            calls[0]);
  EXPECT_TRUE(FolderExists(folder + L"\\"));
}

TEST_F(ElevatedRoutinesTest, ComSecurityForbidsCustomMarshallingAndIdentifiesOnly) {
  CallLog log;
  ASSERT_TRUE(log.patched());
  tarni::setup::SetElevatedComSecurity();
  // RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY, EOAC_NO_CUSTOM_MARSHAL.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CoInitializeSecurity authentication=0 impersonation=2 capabilities=0x2000 default-access"}));
}

// --- COM in the real programs ----------------------------------------------
//
// Wine's own trace of the programs' COM calls (WINEDEBUG=+pid,+ole in their
// environment; the CTest entry installer_com_trace sends the test's standard
// error, which they inherit, into the file named by TARNI_COM_TRACE). Wine's
// CoInitializeSecurity only reports that it was called and with what, so its
// place among the calls is what can be shown.

// The COM calls of process `pid` in the trace: "CoInitializeEx",
// "CoInitializeSecurity <arguments>", "CoCreateInstance", "CoGetClassObject"
// (repeats in a row counted once).
std::vector<std::string> TracedComCalls(const std::string& trace, DWORD pid) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(pid));
  std::vector<std::string> calls;
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(start, end - start);
    start = end + 1;
    if (line.rfind(prefix, 0) != 0) continue;
    // (A call may leave more than one line: one a call, in a row.)
    for (const char* call : {"CoInitializeEx", "CoCreateInstance", "CoGetClassObject"})
      if (line.find(std::string(":trace:ole:") + call + " ") != std::string::npos &&
          (calls.empty() || calls.back() != call))
        calls.push_back(call);
    const std::string security = ":fixme:ole:CoInitializeSecurity ";
    if (const std::size_t at = line.find(security); at != std::string::npos)
      calls.push_back("CoInitializeSecurity " + line.substr(at + security.size()));
  }
  return calls;
}

class ElevatedComTraceTest : public UninstallTest {
 protected:
  void SetUp() override {
    const char* trace = getenv("TARNI_COM_TRACE");
    if (!trace || !*trace) GTEST_SKIP() << "run through the CTest entry installer_com_trace, which keeps Wine's trace";
    tracePath_ = ui::WindowsPath(trace);
    UninstallTest::SetUp();
  }
  std::vector<std::string> ComCalls(DWORD pid) {
    return TracedComCalls(ReadWholeFile(tracePath_), pid);
  }
  // Security comes once, right after the apartment and before any object:
  // default access, RPC_C_AUTHN_LEVEL_DEFAULT (0), RPC_C_IMP_LEVEL_IDENTIFY
  // (2), EOAC_NO_CUSTOM_MARSHAL (8192).
  void ExpectSecurityFirst(const std::vector<std::string>& calls, const char* program) {
    ASSERT_GE(calls.size(), 3u) << program << ": " << ::testing::PrintToString(calls);
    EXPECT_EQ("CoInitializeEx", calls[0]) << program;
    EXPECT_EQ(0u, calls[1].rfind("CoInitializeSecurity 0000000000000000, -1, 0000000000000000, 0000000000000000, 0, "
                                 "2, 0000000000000000, 8192, ",
                                 0))
        << program << ": " << calls[1];
    EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(),
                               [](const std::string& c) { return c.rfind("CoInitializeSecurity", 0) == 0; }))
        << program;
    // The objects came after it (the shortcut's link object at least).
    EXPECT_NE(calls.end(), std::find(calls.begin() + 2, calls.end(), "CoCreateInstance")) << program;
  }
  std::wstring tracePath_;
};

TEST_F(ElevatedComTraceTest, BothElevatedProgramsSetComSecurityBeforeTheFirstObject) {
  StartInstaller({{L"WINEDEBUG", L"+pid,+ole"}});
  const DWORD installer = app_.processId();
  Deploy();
  app_.Close();
  ASSERT_TRUE(app_.WaitExit(10s));
  ExpectSecurityFirst(ComCalls(installer), "Installer");

  ui::LaunchOptions options;
  options.arguments = L"/S";
  options.workingFolder = scratch();
  options.environment = {{L"WINEDEBUG", L"+pid,+ole"}};
  uninstallers_.push_back(ui::Launch(Own(), options));
  ASSERT_TRUE(uninstallers_.back());
  EXPECT_EQ(0u, uninstallers_.back().WaitForExit(20000).value_or(~0u));
  ExpectSecurityFirst(ComCalls(uninstallers_.back().id()), "Uninstall");
}

// --- the viewer's registration for .gpx, .kml and geo: links

// A text value (the key's default for an empty name) under the root in the
// 64-bit view; nothing when the key or value is missing.
std::optional<std::wstring> RegText(HKEY root, const std::wstring& key, const wchar_t* name = L"") {
  UniqueKey opened;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, opened.put()) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t data[2048] = L"";
  DWORD size = sizeof data - sizeof(wchar_t), type = 0;
  if (RegQueryValueExW(opened.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type == REG_NONE) return L"(none)";
  return std::wstring(data);
}

bool KeyThere(HKEY root, const std::wstring& key) {
  UniqueKey opened;
  return RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, opened.put()) == ERROR_SUCCESS;
}

void SetDefault(const std::wstring& key, const std::wstring& text) {
  UniqueKey opened;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, opened.put(), nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(opened.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
}

void DeleteTree(const std::wstring& key) {
  UniqueKey parent;
  const std::size_t slash = key.find_last_of(L'\\');
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                    parent.put()) == ERROR_SUCCESS)
    RegDeleteTreeW(parent.get(), key.substr(slash + 1).c_str());
}

class RegistrationTest : public UninstallTest {
 protected:
  void TearDown() override {
    // Whatever a failed case left, and what it planted.
    for (const wchar_t* key : {L"Software\\Classes\\TarniGPS.Position", L"Software\\TarniGPS", L"Software\\Classes\\.gpx",
                               L"Software\\Classes\\.kml", L"Software\\Classes\\geo"})
      DeleteTree(key);
    UniqueKey apps;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                      apps.put()) == ERROR_SUCCESS)
      RegDeleteValueW(apps.get(), L"TarniGPS");
    UninstallTest::TearDown();
  }
  std::wstring Command() const { return L"\"" + viewer_ + L"Lokamir.exe\" \"%1\""; }
  void Uninstall() {
    ui::Process& uninstaller = RunEntryCommand(true);
    EXPECT_EQ(0u, uninstaller.WaitForExit(20000).value_or(~0u));
  }
};

TEST_F(RegistrationTest, OffersTheDeployedViewerForGpxKmlAndGeoWithoutTakingGoogleEarthsKmlAndTheUninstallerRemovesIt) {
  // Google Earth holds .kml; nobody holds .gpx or geo:.
  for (const wchar_t* key : {L"Software\\Classes\\.gpx", L"Software\\Classes\\.kml", L"Software\\Classes\\geo"})
    DeleteTree(key);
  ASSERT_NO_FATAL_FAILURE(SetDefault(L"Software\\Classes\\.kml", L"Google Earth.kmlfile"));
  ASSERT_NO_FATAL_FAILURE(SetDefault(L"Software\\Classes\\Google Earth.kmlfile\\shell\\open\\command",
                                     L"\"C:\\Program Files\\Google\\Google Earth Pro\\client\\googleearth.exe\" \"%1\""));
  Deploy();
  const std::wstring progId = L"TarniGPS.Position";
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, progId + L"\\shell\\open\\command"), Command());
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, progId + L"\\DefaultIcon"), viewer_ + L"Lokamir.exe,0");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"TarniGPS"),
            L"Software\\TarniGPS\\Capabilities");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS\\Capabilities", L"ApplicationName"), L"TarniGPS");
  for (const wchar_t* extension : {L".gpx", L".kml"}) {
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS\\Capabilities\\FileAssociations", extension), progId);
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, extension + std::wstring(L"\\OpenWithProgids"), progId.c_str()), L"(none)");
  }
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS\\Capabilities\\URLAssociations", L"geo"), progId);
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"geo", L"URL Protocol"), L"");
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"geo\\shell\\open\\command"), Command());
  // No default changed: .kml still opens Google Earth, .gpx has none.
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L".kml"), L"Google Earth.kmlfile");
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L".gpx"), std::nullopt);

  Uninstall();
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, progId));
  EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS"));
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"TarniGPS"), std::nullopt);
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, L"geo"));
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, L".gpx")) << "the extension's key that only we made stayed";
  EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, L".kml\\OpenWithProgids"));
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L".kml"), L"Google Earth.kmlfile");
  EXPECT_TRUE(KeyThere(HKEY_CLASSES_ROOT, L"Google Earth.kmlfile\\shell\\open\\command"));
  DeleteTree(L"Software\\Classes\\Google Earth.kmlfile");
}

TEST_F(RegistrationTest, AGeoSchemeAnotherProgramHoldsIsLeftAsItWas) {
  const std::wstring theirs = L"\"C:\\Program Files\\Maps\\maps.exe\" \"%1\"";
  DeleteTree(L"Software\\Classes\\geo");
  ASSERT_NO_FATAL_FAILURE(SetDefault(L"Software\\Classes\\geo", L"URL:geo"));
  ASSERT_NO_FATAL_FAILURE(SetDefault(L"Software\\Classes\\geo\\shell\\open\\command", theirs));
  Deploy();
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"geo\\shell\\open\\command"), theirs);
  // Still offered for it through its capabilities.
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS\\Capabilities\\URLAssociations", L"geo"),
            L"TarniGPS.Position");
  Uninstall();
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, L"geo\\shell\\open\\command"), theirs);
  EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, L"Software\\TarniGPS"));
}

}  // namespace
}  // namespace tarni::test
