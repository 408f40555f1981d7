// The installer's Windows-layer routines called directly in the test's own
// process: the registry key the shell lookup opens; the copy, its grant on
// the handoff file and the kernel handle owners; where packages run and log;
// how the installed shell is started.
#include <cwchar>
#include <thread>

#include "Deployment.h"
#include "FolderRights.h"
#include "PackageRunner.h"
#include "ShellLookup.h"
#include "ShellStart.h"
#include "call_log.h"
#include "file_reads.h"
#include "installer_fixture.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;
using tarni::win::SystemErrorText;
using tarni::win::UniqueKey;
using tarni::win::Widen;
namespace installer = tarni::installer;

// The key's full name in the registry's own namespace
// ("\REGISTRY\MACHINE\..."), as the kernel names the open key.
std::wstring KernelName(HKEY key) {
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  if (!query) return {};
  constexpr int kKeyNameInformation = 3;
  std::vector<BYTE> buffer(4096);
  ULONG size = 0;
  if (query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) < 0) return {};
  const ULONG bytes = *reinterpret_cast<const ULONG*>(buffer.data());
  std::wstring name(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), bytes / sizeof(wchar_t));
  CharUpperW(name.data());
  return name;
}

using InstallerSystemTest = InstallerTest;

TEST_F(InstallerSystemTest, TheLookupOpensTheMachinesClassesAndIgnoresTheUsers) {
  const std::wstring exe = MakeFakeShell();
  // A registration that the user's own programs could write, without
  // elevation: not looked at.
  const std::wstring quoted = L"\"" + exe + L"\"";
  ShellClassRegistration::SetUserDefault(quoted);
  // Tests run as an administrator, as the installer does.
  EXPECT_EQ(installer::ClassesRoot::Machine, installer::ClassesRootForThisProcess());
  EXPECT_EQ(installer::LookupOutcome::NotInstalled, installer::LookUpShell().outcome);

  // The machine's registration is found, and the key opened is the machine's
  // in either view.
  ShellClassRegistration::SetDefault(REG_SZ, quoted, KEY_WOW64_32KEY);
  ShellClassRegistration::SetDefault(REG_SZ, quoted, KEY_WOW64_64KEY);
  const installer::LookupResult found = installer::LookUpShell();
  EXPECT_EQ(installer::LookupOutcome::Installed, found.outcome);
  EXPECT_EQ(Narrow(exe), found.serverPath);
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const UniqueKey key = installer::OpenServerKey(installer::ClassesRoot::Machine, view);
    ASSERT_TRUE(key) << view;
    const std::wstring name = KernelName(key.get());
    EXPECT_EQ(0u, name.rfind(L"\\REGISTRY\\MACHINE\\SOFTWARE\\CLASSES\\", 0)) << Narrow(name);
    EXPECT_NE(std::wstring::npos, name.find(L"\\CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LOCALSERVER32"))
        << Narrow(name);
  }
}

// The call log's lines that name `text` (a folder, a file).
// The local time of now as the log folders are named by it: year, month,
// day, hour, minute and second in 14 digits.
std::wstring LocalTimeDigits() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t text[32];
  swprintf(text, 32, L"%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
           now.wSecond);
  return text;
}

std::vector<std::string> LinesNaming(const CallLog& log, const std::wstring& text) {
  std::vector<std::string> found;
  std::string wanted = Narrow(text);
  for (const std::string& line : log.Lines())
    if (line.find(wanted) != std::string::npos) found.push_back(line);
  return found;
}

// Names of the temporary copies left in a folder.
std::vector<std::wstring> TemporaryCopies(const std::wstring& folder) { return ItemsIn(folder, L"~tarni*"); }

TEST_F(InstallerSystemTest, HandoffFileIsGrantedThroughTheTemporaryCopysHandleBeforeItReplacesTheFile) {
  // Wine keeps no file permissions: the calls show what is asked for, and
  // in which order.
  const std::wstring folder = scratch() + L"Плагины\\";
  MakeFolders(folder);
  const std::wstring source = scratch() + L"Tarni.bin", file = folder + L"Tarni.bin";
  const std::string content("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16);
  ASSERT_TRUE(WriteWholeFile(source, content));
  ASSERT_TRUE(WriteWholeFile(file, "an earlier copy"));
  CallLog log;
  ASSERT_TRUE(log.patched());
  EXPECT_EQ(0u, installer::CopyFileWithTime(source, file, true));
  // The folder is named without its final backslash when it is opened.
  const std::string held = Narrow(folder.substr(0, folder.size() - 1));
  const std::vector<std::string> calls = LinesNaming(log, Widen(held)), all = log.Lines();
  EXPECT_EQ(content, ReadWholeFile(file));
  EXPECT_TRUE(TemporaryCopies(folder).empty());

  ASSERT_EQ(9u, calls.size()) << ::testing::PrintToString(calls);
  // The folder is opened once, without following a link and without
  // letting anyone rename it (share read and write, no delete), and held
  // to the end. Everything else is done relative to its handle, by bare
  // names: the existing file is probed for being replaceable; then the
  // copy is made new beside it with the right to change its permissions
  // and to be renamed, given the source's time and attributes and granted
  // through its handle, renamed through that handle into the file's place
  // (the folder's handle and the bare name), and only then closed. Nothing
  // is opened, moved or given permissions by a path.
  EXPECT_EQ("CreateFileW " + held + " access=0xa3 share=0x3 disposition=3 -> #" + held + " flags=0x2200000", calls[0]);
  EXPECT_EQ(0u, calls[1].rfind("NtCreateFile #" + held + " Tarni.bin access=0x40100000 share=0x0 disposition=1 -> #" +
                                   held + "\\Tarni.bin ",
                               0))
      << calls[1];
  EXPECT_EQ("CloseHandle #" + held + "\\Tarni.bin", calls[2]);
  const std::string created = calls[3];
  const std::string prefix = "NtCreateFile #" + held + " ~tarni" + std::to_string(GetCurrentProcessId()) + "-";
  ASSERT_EQ(0u, created.rfind(prefix, 0)) << created;
  // Named by this process and a counter.
  const std::size_t at = ("NtCreateFile #" + held + " ").size();
  const std::string name = created.substr(at, created.find(' ', at) - at);
  EXPECT_EQ(".tmp", name.substr(name.size() - 4)) << name;
  const std::string temporary = held + "\\" + name;
  // Read, write, WRITE_DAC, DELETE and SYNCHRONIZE; shared with nobody;
  // FILE_CREATE; no folder, no link followed.
  EXPECT_NE(std::string::npos,
            created.find(" access=0xc0150000 share=0x0 disposition=2 -> #" + temporary + " options=0x200060"))
      << created;
  EXPECT_EQ(0u, calls[4].rfind("SetFileInformationByHandle #" + temporary + " ", 0)) << calls[4];
  ASSERT_EQ(0u, calls[5].rfind("SetSecurityInfo #" + temporary + " info=0x4 ", 0)) << calls[5];
  // Users get one entry of the file's own: reading and writing the data.
  const std::string entries = calls[5].substr(calls[5].find("info=0x4") + 8) + " ";
  const size_t users = entries.find(" S-1-5-32-545:");
  ASSERT_NE(std::string::npos, users) << entries;
  EXPECT_EQ(" S-1-5-32-545:0x12008f ", entries.substr(users, 23)) << entries;
  EXPECT_EQ(std::string::npos, entries.find(" S-1-5-32-545:", users + 1)) << entries;
  EXPECT_EQ("NtSetInformationFile #" + temporary + " rename #" + held + " Tarni.bin replace=1", calls[6]);
  EXPECT_EQ("CloseHandle #" + temporary, calls[7]);
  EXPECT_EQ("CloseHandle #" + held, calls[8]);
  for (const std::string& line : all) {
    EXPECT_EQ(std::string::npos, line.find("MoveFileExW")) << line;
    EXPECT_NE(0u, line.rfind("CreateFileW " + Narrow(file), 0)) << line;
  }
  for (const std::string& line : log.Lines()) EXPECT_EQ(std::string::npos, line.find("SetNamedSecurityInfoW")) << line;

  // Without the grant asked for, no permission is touched.
  EXPECT_EQ(0u, installer::CopyFileWithTime(source, folder + L"Markolin.dll"));
  const std::vector<std::string> plain = LinesNaming(log, Widen(held + " Markolin.dll"));
  EXPECT_FALSE(plain.empty());
  for (const std::string& line : log.Lines()) {
    if (line.find(Narrow(file)) != std::string::npos || line.find(temporary) != std::string::npos) continue;
    EXPECT_EQ(std::string::npos, line.find("SecurityInfo")) << line;
  }
}

TEST_F(InstallerSystemTest, ShortcutIsMadeInMemoryAndPutInTheHeldDesktopFolderThroughHandles) {
  const std::wstring desktop = scratch() + L"Desktop\\";
  MakeFolders(desktop);
  const DesktopRedirect redirect(desktop.substr(0, desktop.size() - 1));
  const std::wstring link = desktop + L"TarniGPS.lnk", target = scratch() + L"Tarni Ostrel\\Lokamir.exe";
  // A redeployment replaces the one there.
  ASSERT_TRUE(WriteWholeFile(link, "an earlier shortcut"));
  const std::string held = Narrow(desktop.substr(0, desktop.size() - 1));
  std::vector<std::string> calls, all;
  {
    CallLog log;
    ASSERT_TRUE(log.patched());
    const installer::SavedShortcut saved = installer::SaveDesktopShortcut(nullptr, target);
    EXPECT_EQ(Narrow(link), Narrow(saved.path));
    EXPECT_FALSE(saved.refused);
    calls = LinesNaming(log, Widen(held));
    all = log.Lines();
  }
  ASSERT_EQ(5u, calls.size()) << ::testing::PrintToString(calls);
  // The desktop folder held without following a link; the link's bytes
  // written into a new file made relative to it, renamed over the old
  // shortcut by the folder's handle and the bare name.
  EXPECT_EQ("CreateFileW " + held + " access=0xa3 share=0x3 disposition=3 -> #" + held + " flags=0x2200000", calls[0]);
  const std::string created = "NtCreateFile #" + held + " ~tarni" + std::to_string(GetCurrentProcessId()) + "-";
  ASSERT_EQ(0u, calls[1].rfind(created, 0)) << calls[1];
  EXPECT_NE(std::string::npos, calls[1].find(" disposition=2 -> #")) << calls[1];
  const std::size_t at = calls[1].find(" -> #") + 5;
  const std::string temporary = calls[1].substr(at, calls[1].find(' ', at) - at);
  EXPECT_EQ("NtSetInformationFile #" + temporary + " rename #" + held + " TarniGPS.lnk replace=1", calls[2]);
  EXPECT_EQ("CloseHandle #" + temporary, calls[3]);
  EXPECT_EQ("CloseHandle #" + held, calls[4]);
  // The shell's link object saves into memory only.
  for (const std::string& line : all) {
    EXPECT_EQ(std::string::npos, line.find("MoveFileExW")) << line;
    EXPECT_NE(0u, line.rfind("CreateFileW " + Narrow(link), 0)) << line;
  }
  const auto shortcut = tarni::uidriver::ReadShortcut(link);
  ASSERT_TRUE(shortcut) << "no readable shortcut";
  EXPECT_EQ(Narrow(target), Narrow(shortcut->target));
  EXPECT_TRUE(TemporaryCopies(desktop).empty());
}

TEST_F(InstallerSystemTest, AFailedGrantIsReturnedAndTheCopyStillReplacesTheFile) {
  const std::wstring folder = scratch() + L"Tarni Ostrel\\";
  MakeFolders(folder);
  const std::wstring source = scratch() + L"Tarni.bin", file = folder + L"Tarni.bin";
  ASSERT_TRUE(WriteWholeFile(source, std::string(16, '\x42')));
  ASSERT_TRUE(WriteWholeFile(file, "an earlier copy"));
  CallLog log;
  ASSERT_TRUE(log.patched());
  log.FailSetSecurityInfo(ERROR_ACCESS_DENIED);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), installer::CopyFileWithTime(source, file, true));
  EXPECT_EQ(std::string(16, '\x42'), ReadWholeFile(file));
  EXPECT_TRUE(TemporaryCopies(folder).empty());
}

TEST_F(InstallerSystemTest, CopyIntoAMissingFolderIsTheCreateErrorAndLeavesNothing) {
  const std::wstring source = scratch() + L"Markolin.dll";
  ASSERT_TRUE(WriteWholeFile(source, "MZ"));
  const std::wstring missing = scratch() + L"Нет такой\\Markolin.dll";
  try {
    installer::CopyFileWithTime(source, missing);
    ADD_FAILURE() << "no error";
  } catch (const installer::CopyError& error) {
    EXPECT_EQ("Cannot create file \"" + Narrow(missing) + "\". " + Narrow(SystemErrorText(ERROR_PATH_NOT_FOUND)),
              error.what());
  }
  EXPECT_FALSE(FolderExists(scratch() + L"Нет такой"));
  EXPECT_TRUE(TemporaryCopies(scratch()).empty());
}

// Failure values of creation calls never pass for handles: an owner made
// from one is empty, and hands out null.
TEST_F(InstallerSystemTest, KernelHandleOwnersNeverHoldAFailureValue) {
  const tarni::win::UniqueHandle direct(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(direct);
  EXPECT_EQ(nullptr, direct.get());

  tarni::win::UniqueHandle file(CreateFileW((scratch() + L"Нет такой\\x.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, 0, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(nullptr, file.get());
  EXPECT_EQ(nullptr, file.release());

  tarni::win::UniqueHandle written;
  *written.put() = INVALID_HANDLE_VALUE;  // what an out-parameter may receive
  EXPECT_FALSE(written);
  EXPECT_EQ(nullptr, written.get());

  WIN32_FIND_DATAW data;
  const tarni::win::UniqueFind search(FindFirstFileW((scratch() + L"Нет такой\\*").c_str(), &data));
  EXPECT_FALSE(search);
  EXPECT_EQ(nullptr, search.get());

  // A real handle moves with its owner and is closed once.
  tarni::win::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  tarni::win::UniqueHandle moved(std::move(event));
  EXPECT_FALSE(event);
  EXPECT_EQ(raw, moved.get());
}

TEST_F(InstallerSystemTest, LogFolderIsMadeNewWithPermissionsOnlyAdministratorsMayWrite) {
  CallLog log;
  ASSERT_TRUE(log.patched());
  const std::wstring before = LocalTimeDigits();
  const std::wstring folder = installer::NewLogFolder();
  const std::wstring after = LocalTimeDigits();
  ASSERT_FALSE(folder.empty());
  wchar_t windows[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring parent = std::wstring(windows, n) + L"\\Temp\\TarniGPS-";
  EXPECT_EQ(0, _wcsnicmp(parent.c_str(), folder.c_str(), parent.size())) << Narrow(folder);
  // Named by the local time of its making, to the second, and a counter.
  ASSERT_GT(folder.size(), parent.size() + 15) << Narrow(folder);
  const std::wstring stamp = folder.substr(parent.size(), 14);
  EXPECT_LE(before, stamp) << Narrow(folder);
  EXPECT_GE(after, stamp) << Narrow(folder);
  EXPECT_EQ(L'-', folder[parent.size() + 14]) << Narrow(folder);
  const std::vector<std::string> calls = LinesNaming(log, folder.substr(0, folder.size() - 1));
  ASSERT_EQ(1u, calls.size()) << ::testing::PrintToString(log.Lines());
  // Not inherited; full control for SYSTEM and Administrators; Users and
  // whoever owns it (OWNER RIGHTS) read only.
  EXPECT_EQ("CreateDirectoryW " + Narrow(folder.substr(0, folder.size() - 1)) +
                " owner=S-1-5-32-544 protected S-1-5-18:0x1f01ff S-1-5-32-544:0x1f01ff S-1-5-32-545:0x1200a9 "
                "S-1-3-4:0x1200a9",
            calls[0]);
  // Another folder is made each time: an existing one is never taken.
  const std::wstring second = installer::NewLogFolder();
  EXPECT_NE(folder, second);
  RemoveDirectoryW(folder.c_str());
  RemoveDirectoryW(second.c_str());
}

// Who may change the viewer's folder is read from it and from every folder
// above it to the root, each through a handle of its own that follows no
// link and may only read the descriptor and attributes. (What is read back
// cannot show Windows' answer: Wine keeps no descriptor, and names the
// account that runs the programs, no administrator, as every folder's
// owner, with the rights it derives from the Unix mode; the rule over what
// Windows answers is shown natively, DeploymentFolderRights.*.)
TEST_F(InstallerSystemTest, FolderChainIsReadThroughHandlesThatFollowNoLinkUpToTheRoot) {
  const std::wstring viewer = scratch() + L"2GIS\\Plugins\\Tarni Ostrel";
  MakeFolders(viewer);
  std::vector<std::wstring> expected;
  for (std::wstring path = viewer; path.size() > 3; path = path.substr(0, path.find_last_of(L'\\')))
    expected.push_back(path);
  expected.push_back(viewer.substr(0, 3));  // "C:\"
  CallLog log;
  ASSERT_TRUE(log.patched());
  const std::vector<tarni::deployment::FolderRights> chain = installer::ReadFolderChain(viewer + L"\\");
  ASSERT_EQ(expected.size(), chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(Narrow(expected[i]));
    EXPECT_EQ(Narrow(expected[i]), chain[i].path);
    EXPECT_TRUE(chain[i].read);
    // READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS |
    // FILE_FLAG_OPEN_REPARSE_POINT; closed again.
    std::vector<std::string> calls;
    for (const std::string& line : log.Lines())
      if (line.rfind("CreateFileW " + Narrow(expected[i]) + " ", 0) == 0 || line == "CloseHandle #" + Narrow(expected[i]))
        calls.push_back(line);
    ASSERT_EQ(2u, calls.size()) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ("CreateFileW " + Narrow(expected[i]) + " access=0x20080 share=0x7 disposition=3 -> #" +
                  Narrow(expected[i]) + " flags=0x2200000",
              calls[0]);
    EXPECT_EQ("CloseHandle #" + Narrow(expected[i]), calls[1]);
  }
  // Wine's answer, for the record.
  for (const auto& folder : chain)
    std::printf("%s: owner kind %d, %zu allowing entries%s\n", folder.path.c_str(), static_cast<int>(folder.owner),
                folder.allowed.size(), folder.link ? ", a link" : "");
  EXPECT_EQ(tarni::deployment::FirstFolderOpenToUsers(chain), 0u) << "Wine named an administrator as the owner";
}

TEST_F(InstallerSystemTest, PackageRunsInTheSystemFolderWithItsLogInTheLogFolder) {
  const std::wstring package = scratch() + L"2GISData_Novosibirsk.msi";
  CopyOrFail(PackageFile(L"2GISData_Novosibirsk.msi"), package);
  CallLog log;
  ASSERT_TRUE(log.patched());
  const installer::HeldPackage held(package);
  ASSERT_TRUE(held.held());
  const installer::InstallOutcome outcome = installer::InstallPackage(held, installer::WaitStyle{});
  EXPECT_EQ(installer::ExitKind::Success, outcome.kind) << outcome.lastRun.code;
  EXPECT_TRUE(ProductInstalled(kNovosibirskProduct));

  std::vector<std::string> runs;
  for (const std::string& line : log.Lines())
    if (line.rfind("CreateProcessW ", 0) == 0) runs.push_back(line);
  ASSERT_EQ(1u, runs.size()) << ::testing::PrintToString(log.Lines());
  const std::string system = Narrow(SystemFolder());
  const std::string logFile = outcome.lastRun.logPath;
  EXPECT_EQ(0u, logFile.rfind(Narrow(installer::LogFolder()), 0)) << logFile;
  EXPECT_EQ("CreateProcessW " + system + "msiexec.exe | \"" + system + "msiexec.exe\" /i \"" + Narrow(package) +
                "\" /l*v+ \"" + logFile + "\" | " + system.substr(0, system.size() - 1),
            runs[0]);
  // The package was held open for reading, with reading alone shared.
  const std::vector<std::string> opens = LinesNaming(log, package);
  ASSERT_FALSE(opens.empty());
  EXPECT_NE(std::string::npos, opens[0].find("access=0x80000000 share=0x1 disposition=3")) << opens[0];
  EXPECT_NE(std::string::npos, ReadWholeFile(Widen(logFile)).find("2GISData_Novosibirsk.msi"));
}

TEST_F(InstallerSystemTest, SilentRunsGiveWindowsInstallerNoUserInterfaceAndNoRestart) {
  const std::wstring package = scratch() + L"2GISData_Novosibirsk.msi";
  CopyOrFail(PackageFile(L"2GISData_Novosibirsk.msi"), package);
  struct Switches {  // for this test only: the process's switches
    Switches() { installer::SetMsiexecSwitches({.quiet = true, .noRestart = true}); }
    ~Switches() { installer::SetMsiexecSwitches({}); }
  } switches;
  CallLog log;
  ASSERT_TRUE(log.patched());
  const installer::HeldPackage held(package);
  const installer::InstallOutcome outcome = installer::InstallPackage(held, installer::WaitStyle{});
  EXPECT_EQ(installer::ExitKind::Success, outcome.kind) << outcome.lastRun.code;
  std::vector<std::string> runs;
  for (const std::string& line : log.Lines())
    if (line.rfind("CreateProcessW ", 0) == 0) runs.push_back(line);
  ASSERT_EQ(1u, runs.size()) << ::testing::PrintToString(log.Lines());
  EXPECT_NE(std::string::npos, runs[0].find("\" /qn /norestart /l*v+ \"")) << runs[0];
}

// Lines of the stand-in shell's record beside `exe`.
std::vector<std::string> RecordOf(const std::wstring& exe) {
  return StandinShellRecord(exe.substr(0, exe.find_last_of(L'\\') + 1));
}

TEST_F(InstallerSystemTest, ShellStartedOnceThroughTheDesktopShellInItsFolder) {
  const std::wstring exe = MakeFakeShell();
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
  const tarni::win::ComApartment apartment;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(installer::StartAsDesktopUser(exe));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the start was waited for";
  ASSERT_TRUE(WaitUntil([&] { return RecordOf(exe).size() >= 2; }, 15s)) << "the shell was not started";
  std::this_thread::sleep_for(500ms);
  const auto record = RecordOf(exe);
  ASSERT_EQ(2u, record.size()) << "started more than once, or ended at once";
  EXPECT_NE(std::string::npos, record[0].find(Narrow(exe))) << record[0];
  EXPECT_EQ(FolderLine(folder), WithoutTrailingBackslash(record[1]));
}

TEST_F(InstallerSystemTest, WithoutADesktopShellTheShellIsNotStartedWithThisProcesssRights) {
  const std::wstring exe = MakeFakeShell();
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
  const DesktopShellWithheld withheld;
  const tarni::win::ComApartment apartment;
  bool started = true;
  EXPECT_FALSE(installer::StartThroughDesktopShell(exe, folder, started));
  EXPECT_FALSE(started);
  CallLog log;
  ASSERT_TRUE(log.patched());
  EXPECT_FALSE(installer::StartAsDesktopUser(exe));
  for (const std::string& line : log.Lines()) EXPECT_EQ(std::string::npos, line.find("CreateProcessW")) << line;
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(RecordOf(exe).empty()) << "the shell was started";
}

}  // namespace
}  // namespace tarni::test
