// Deploying the viewer and the maker's plug-in into the shell's plug-in
// folder, with the desktop shortcut.
#include "installer_fixture.h"

#include <shlobj.h>

#include "file_tree.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::uidriver::ReadShortcut;
using tarni::win::Narrow;
using tarni::win::SystemErrorText;

// The whole text of the final message when a deployment and its shortcut both succeed. When the
// shortcut is refused, the same text comes first and the reason follows on a second line.
constexpr wchar_t kDeployed[] = L"Программа GPS навигации установлена";
constexpr wchar_t kDescription[] = L"Программа для определения положения по GPS координатам";
// The files that go into the viewer folder. The descriptor, Markolin.dgxpi, is not among them
// because it goes one level up, into Plugins itself.
constexpr const wchar_t* kViewerFiles[] = {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"};
// The attributes compared between a source and its copy. The archive bit is left out, since
// Windows sets it on newly written files whatever the source had. Read-only is in the mask so that
// the comparison also shows that the copy has lost it.
constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Joins the two halves of the FILETIME into one count of 100 ns units. A file that cannot be
// queried gives 0, so two missing files would compare as equal; check that the file exists before
// relying on a difference.
ULONGLONG LastWrite(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Gives the file the local time 4 March of that year, 05:06 and `second` plus 500 ms; the 0 is the
// day of the week, which the conversion ignores. `second` must stay below 60, or the conversion
// fails. An ASSERT in here leaves this helper but not the calling test.
void SetLastWrite(const std::wstring& path, WORD year, WORD second) {
  SYSTEMTIME local{year, 3, 0, 4, 5, 6, second, 500};
  FILETIME localTime, utc;
  SystemTimeToFileTime(&local, &localTime);
  LocalFileTimeToFileTime(&localTime, &utc);
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &utc));
}

// Tries to open the file for writing and changes nothing in it. A read-only attribute makes the
// open fail, and so does a missing file, because OPEN_EXISTING never creates one.
bool Writable(const std::wstring& path) {
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  return static_cast<bool>(file);
}

class DeploymentTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so without this
    // check the set-up would go on with a half-made fixture.
    if (HasFatalFailure()) return;
    desktop_ = scratch() + L"Desktop\\";
    MakeFolders(desktop_);
    redirect_.emplace(desktop_.substr(0, desktop_.size() - 1));
    wchar_t named[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, named);
    // Asks the system where the desktop is now. If the redirect had no effect, the tests would
    // look for the shortcut in the wrong place and the installer would save it on the real
    // desktop.
    ASSERT_EQ(0, _wcsicmp(named, desktop_.substr(0, desktop_.size() - 1).c_str()))
        << "the desktop folder cannot be moved for the test: " << Narrow(named);
    const std::wstring exe = RegisterFakeShell();
    // Cuts the program's name off but keeps the backslash: "...\StandinShell.exe" becomes "...\",
    // and then "...\Plugins\".
    plugins_ = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Plugins\\";
    viewer_ = plugins_ + L"Tarni Ostrel\\";
  }
  // The redirect is dropped last, so the desktop stays moved until the base class has finished its
  // own clean-up. Resetting is harmless if SetUp stopped before the redirect was made.
  void TearDown() override {
    InstallerTest::TearDown();
    redirect_.reset();
  }
  std::wstring Link() const { return desktop_ + L"TarniGPS.lnk"; }
  std::wstring Source(const wchar_t* name) const { return sourceFolder() + name; }

  // Starts the installer itself, so the obstacle must be in place before the call. The checks
  // expect Tarni.bin copied and Lokamir.exe absent, which fits a failure at Markolin.dll, the file
  // between them.
  void ExpectCreateErrorFor(const wchar_t* name, DWORD error);
  // The viewer's folder, or the shell's Plugins, made a link (Wine follows
  // Unix symbolic links, as Windows follows junctions): nothing is written
  // through it, the deployment stops with the create error of the first
  // file to go there, and nothing lands where the link points.
  void ExpectNothingWrittenThroughALink(bool plugins);

  // All three paths end in a backslash, so a file name can be appended directly. Calls that need
  // the bare folder name strip it first.
  std::wstring desktop_, plugins_, viewer_;
  std::optional<DesktopRedirect> redirect_;
};

TEST_F(DeploymentTest, CopiesFilesWithTimesAndAttributesAndSavesTheShortcut) {
  // Files as they come from a CD: read-only; others hidden or system.
  const std::pair<const wchar_t*, DWORD> attributes[] = {
      {L"Markolin.dgxpi", FILE_ATTRIBUTE_ARCHIVE}, {L"Tarni.bin", FILE_ATTRIBUTE_READONLY},
      {L"Markolin.dll", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY}, {L"Lokamir.exe", FILE_ATTRIBUTE_READONLY},
      {L"point_f.png", FILE_ATTRIBUTE_SYSTEM}};
  // The five files get the seconds 7, 18, 29, 40 and 51. Steps of 11 s are well above the 2 s
  // tolerance below, so a copy that carried another file's time would be noticed. A sixth file
  // would get 62, which is no valid second.
  WORD second = 7;
  for (const auto& [name, attribute] : attributes) {
    SetLastWrite(Source(name), 2019, second);
    second += 11;
    ASSERT_TRUE(SetFileAttributesW(Source(name).c_str(), attribute));
  }
  // If the file system dropped these bits, source and copy would both read as 0 and the comparison
  // of hidden and system below would prove nothing.
  ASSERT_TRUE(GetFileAttributesW(Source(L"point_f.png").c_str()) & FILE_ATTRIBUTE_SYSTEM)
      << "this file system keeps no DOS attributes";
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_TRUE(app_.NoMessageBoxFor(300ms));

  for (const auto& [name, attribute] : attributes) {
    const std::wstring target = (std::wstring(name) == L"Markolin.dgxpi" ? plugins_ : viewer_) + name;
    SCOPED_TRACE(Narrow(target));
    ASSERT_TRUE(FileExists(target));
    EXPECT_EQ(ReadWholeFile(Source(name)), ReadWholeFile(target));
    // The unsigned difference is cast to signed so that an older copy works too: one second
    // earlier wraps round and becomes -10,000,000. The limit of 20,000,000 units of 100 ns is 2 s,
    // which leaves room for file systems that store coarse times.
    const LONGLONG difference = static_cast<LONGLONG>(LastWrite(target) - LastWrite(Source(name)));
    EXPECT_LE(std::llabs(difference), 20'000'000LL) << "last-write time not carried";
    const DWORD source = GetFileAttributesW(Source(name).c_str()) & kCarried;
    // Hidden and system must be carried and read-only must be gone. Markolin.dll, hidden and
    // read-only on the medium, has to arrive as hidden alone.
    EXPECT_EQ(source & ~FILE_ATTRIBUTE_READONLY, GetFileAttributesW(target.c_str()) & kCarried);
  }
  EXPECT_TRUE(Writable(viewer_ + L"Tarni.bin")) << "the viewer could not update its handoff file";

  auto shortcut = ReadShortcut(Link());
  ASSERT_TRUE(shortcut) << "no readable shortcut " << Narrow(Link());
  EXPECT_EQ(0, _wcsicmp((viewer_ + L"Lokamir.exe").c_str(), shortcut->target.c_str())) << Narrow(shortcut->target);
  EXPECT_EQ(Narrow(kDescription), Narrow(shortcut->description));
}

TEST_F(DeploymentTest, SecondDeploymentReplacesFilesAndShortcut) {
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  ASSERT_TRUE(FileExists(Link()));
  // With the first shortcut deleted, the one found at the end can only come from the second
  // deployment.
  ASSERT_TRUE(DeleteFileW(Link().c_str()));
  ASSERT_TRUE(WriteWholeFile(Source(L"Markolin.dll"), "MZ a newer plug-in library"));
  ASSERT_TRUE(WriteWholeFile(Source(L"Markolin.dgxpi"), "[Plugin]\r\nName=Markolin\r\nVersion=2\r\n"));
  ASSERT_TRUE(WriteWholeFile(viewer_ + L"Tarni.bin", std::string(16, '\x7f')));  // the viewer's own write
  // A medium with newer parts is a medium sealed anew: the program that
  // carries the earlier list would refuse them.
  app_.Close();
  ASSERT_TRUE(app_.WaitExit(10s));
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_EQ("MZ a newer plug-in library", ReadWholeFile(viewer_ + L"Markolin.dll"));
  EXPECT_EQ(ReadWholeFile(Source(L"Markolin.dgxpi")), ReadWholeFile(plugins_ + L"Markolin.dgxpi"));
  // The 16 bytes written over the handoff file must be gone: a deployment puts the medium's
  // Tarni.bin back and keeps no data the viewer stored there.
  EXPECT_EQ(ReadWholeFile(Source(L"Tarni.bin")), ReadWholeFile(viewer_ + L"Tarni.bin"));
  EXPECT_TRUE(FileExists(Link()));
}

TEST_F(DeploymentTest, UninstallerGoesIntoItsOwnFolderUnderProgramFilesAndTheEntryNamesIt) {
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_EQ(ReadWholeFile(Source(L"Uninstall.exe")), ReadWholeFile(UninstallerFolder() + L"Uninstall.exe"));
  EXPECT_FALSE(FileExists(viewer_ + L"Uninstall.exe"));
  tarni::win::UniqueKey key;
  // The 64-bit view is named explicitly, so the result does not depend on whether the test itself
  // is a 32-bit or a 64-bit program.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, key.put()));
  wchar_t command[MAX_PATH * 2] = L"";
  DWORD bytes = sizeof command;
  ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(key.get(), nullptr, L"UninstallString", RRF_RT_REG_SZ, nullptr, command, &bytes));
  // The quotes are part of the value: the path lies under Program Files, and an unquoted command
  // line could be split at the blank.
  EXPECT_EQ(L"\"" + UninstallerFolder() + L"Uninstall.exe\"", std::wstring(command));
  // The folder it made is its own: a second deployment uses it again.
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
}

TEST_F(DeploymentTest, UninstallerFolderSomeoneElseMadeIsRefusedBeforeAnythingIsWritten) {
  // Made by someone else before the first deployment: Wine names its owner
  // as the account that runs the programs, a user and no administrator,
  // as Windows names a folder an unelevated program made.
  ASSERT_TRUE(CreateDirectoryW(UninstallerFolder().c_str(), nullptr));
  ASSERT_TRUE(WriteWholeFile(UninstallerFolder() + L"Uninstall.exe", "MZ someone else's program"));
  StartInstaller();
  app_.Click(kSetupGPS);
  std::wstring folder = UninstallerFolder();
  // The message names the folder without its final backslash.
  folder.pop_back();
  ExpectMessage(L"Программа GPS навигации не установлена: папку «" + folder +
                L"» могут изменять не только администраторы. Удалите эту папку и повторите установку.");
  // From here on the checks show that the refusal comes before the first write: the foreign file
  // is unchanged, and there are no viewer files, descriptor, shortcut or registry keys.
  EXPECT_EQ("MZ someone else's program", ReadWholeFile(UninstallerFolder() + L"Uninstall.exe"));
  EXPECT_FALSE(FolderExists(viewer_));
  EXPECT_FALSE(FileExists(plugins_ + L"Markolin.dgxpi"));
  EXPECT_FALSE(FileExists(Link()));
  tarni::win::UniqueKey key;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, key.put()));
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\geo", 0, KEY_READ | KEY_WOW64_64KEY,
                                         key.put()));
}

TEST_F(DeploymentTest, MissingPictureIsReportedWithItsFullPathAndEndsTheRun) {
  ASSERT_TRUE(DeleteFileW(Source(L"point_f.png").c_str()));
  StartInstaller();
  app_.Click(kSetupGPS);
  auto box = app_.WaitMessageBox(10s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Cannot open file \"" + Source(L"point_f.png") + L"\". " + SystemErrorText(ERROR_FILE_NOT_FOUND)),
            Narrow(box->text));
  EXPECT_EQ(Icon::kError, box->icon);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s)) << "a message followed the error";
  // The picture is the last file copied, so everything before it is already in place and stays
  // there; a failed deployment is not rolled back. The shortcut comes after the files and is never
  // reached.
  EXPECT_TRUE(FileExists(plugins_ + L"Markolin.dgxpi"));
  for (const wchar_t* name : {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe"})
    EXPECT_TRUE(FileExists(viewer_ + name)) << Narrow(name);
  EXPECT_FALSE(FileExists(viewer_ + L"point_f.png"));
  EXPECT_FALSE(FileExists(Link()));
}

// A destination that cannot be replaced: the create error names it, the
// files before it stay copied, and nothing after it happens.
void DeploymentTest::ExpectCreateErrorFor(const wchar_t* name, DWORD error) {
  StartInstaller();
  app_.Click(kSetupGPS);
  auto box = app_.WaitMessageBox(10s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Cannot create file \"" + viewer_ + name + L"\". " + SystemErrorText(error)), Narrow(box->text));
  EXPECT_EQ(Icon::kError, box->icon);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s)) << "a message followed the error";
  // The copying order is Markolin.dgxpi, Tarni.bin, Markolin.dll, Lokamir.exe, point_f.png. These
  // checks rest on it, so a change of order in the installer has to be followed here.
  EXPECT_TRUE(FileExists(plugins_ + L"Markolin.dgxpi"));
  EXPECT_TRUE(FileExists(viewer_ + L"Tarni.bin"));
  EXPECT_FALSE(FileExists(viewer_ + L"Lokamir.exe"));
  EXPECT_FALSE(FileExists(Link()));
}

TEST_F(DeploymentTest, FolderThatCannotBeWrittenGivesTheCreateErrorAndLeavesNothingBehind) {
  // The viewer folder cannot be made: a file holds its name. The descriptor
  // is copied, then the handoff file cannot be created.
  ASSERT_TRUE(WriteWholeFile(plugins_ + L"Tarni Ostrel", "not a folder"));
  // An older descriptor is put there so that the later comparison shows it was really replaced
  // before the run stopped.
  ASSERT_TRUE(WriteWholeFile(plugins_ + L"Markolin.dgxpi", "an earlier descriptor"));
  StartInstaller();
  app_.Click(kSetupGPS);
  auto box = app_.WaitMessageBox(10s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Cannot create file \"" + viewer_ + L"Tarni.bin\". " + SystemErrorText(ERROR_PATH_NOT_FOUND)),
            Narrow(box->text));
  EXPECT_EQ(Icon::kError, box->icon);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s)) << "a message followed the error";
  EXPECT_EQ(ReadWholeFile(Source(L"Markolin.dgxpi")), ReadWholeFile(plugins_ + L"Markolin.dgxpi"));
  EXPECT_EQ("not a folder", ReadWholeFile(plugins_ + L"Tarni Ostrel"));
  EXPECT_TRUE(ItemsIn(plugins_, L"~tarni*").empty()) << "a temporary file was left behind";
  EXPECT_FALSE(FileExists(Link()));
}

TEST_F(DeploymentTest, MissingPluginFolderGivesTheCreateErrorForTheDescriptor) {
  // "Plugins\" has 8 characters, so this leaves the shell's own folder with its final backslash.
  const std::wstring shell = plugins_.substr(0, plugins_.size() - 8);
  tarni::uidriver::RemoveTree(plugins_);
  StartInstaller();
  app_.Click(kSetupGPS);
  auto box = app_.WaitMessageBox(10s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Cannot create file \"" + plugins_ + L"Markolin.dgxpi\". " + SystemErrorText(ERROR_PATH_NOT_FOUND)),
            Narrow(box->text));
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  // The deployment makes the viewer folder when needed, but it must not make Plugins, which
  // belongs to the shell.
  EXPECT_FALSE(FolderExists(plugins_));
  EXPECT_TRUE(ItemsIn(shell, L"~tarni*").empty());
  EXPECT_FALSE(FileExists(Link()));
}

TEST_F(DeploymentTest, ReadOnlyDestinationIsReportedAndEndsTheRun) {
  MakeFolders(viewer_);
  ASSERT_TRUE(WriteWholeFile(viewer_ + L"Markolin.dll", "an older library"));
  // Read-only on the medium is simply dropped from the copy, but on an existing destination it
  // must be respected: the installer may not clear it to get its file in.
  ASSERT_TRUE(SetFileAttributesW((viewer_ + L"Markolin.dll").c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectCreateErrorFor(L"Markolin.dll", ERROR_ACCESS_DENIED);
  EXPECT_EQ("an older library", ReadWholeFile(viewer_ + L"Markolin.dll"));
}

TEST_F(DeploymentTest, DestinationInUseIsReportedAndEndsTheRun) {
  MakeFolders(viewer_);
  ASSERT_TRUE(WriteWholeFile(viewer_ + L"Markolin.dll", "an older library"));
  // Held open without sharing, as a running shell holds its plug-in.
  tarni::win::UniqueHandle inUse(
      CreateFileW((viewer_ + L"Markolin.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  ExpectCreateErrorFor(L"Markolin.dll", ERROR_SHARING_VIOLATION);
  // The handle shares nothing, so the file cannot be read back until it is closed.
  inUse.reset();
  EXPECT_EQ("an older library", ReadWholeFile(viewer_ + L"Markolin.dll"));
}

TEST_F(DeploymentTest, FollowsTheRegistrationTheLookupPrefers) {
  const std::wstring first = plugins_.substr(0, plugins_.size() - 8) + L"StandinShell.exe";
  const std::wstring other = scratch() + L"Other Shell\\";
  MakeFolders(other + L"Plugins");
  CopyOrFail(StandinShellExe(), other + L"StandinShell.exe");
  // The program is started before the registration changes and is not restarted between the two
  // rounds, so both pass only if it looks the shell up anew at each click.
  StartInstaller();

  // The 32-bit view comes first.
  ShellClassRegistration::Clear();
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + first + L"\"", KEY_WOW64_32KEY);
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + other + L"StandinShell.exe\"", KEY_WOW64_64KEY);
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_TRUE(FileExists(plugins_ + L"Markolin.dgxpi"));
  EXPECT_FALSE(FileExists(other + L"Plugins\\Markolin.dgxpi"));

  // ServerExecutable comes before the default value.
  ShellClassRegistration::Clear();
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + first + L"\"");
  // This value holds the bare path, while the default values above are quoted command lines; the
  // lookup has to cope with both forms.
  ShellClassRegistration::SetNamed(L"ServerExecutable", other + L"StandinShell.exe");
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_TRUE(FileExists(other + L"Plugins\\Tarni Ostrel\\Lokamir.exe"));
}

// The desktop folder is where the user's own settings say, which an
// unelevated program of the user may change: the elevated deployment saves
// no shortcut into a folder outside the user's profile, nor into one that
// is a link, and its one final message says so.
TEST_F(DeploymentTest, DesktopOutsideTheProfileOrALinkGetsNoShortcutAndTheMessageSaysSo) {
  const std::wstring system = SystemFolder();  // with its final backslash
  const std::wstring inProfile = scratch() + L"Real Desktop\\";
  // The link's target is an ordinary folder in the test's scratch area, so it is the link itself
  // that gets refused in the second case.
  MakeFolders(inProfile);
  const std::wstring linked = scratch() + L"Linked Desktop";
  const UnixLink link(inProfile, linked);
  if (!link.made()) GTEST_SKIP() << "no symbolic link could be made here";
  const struct {
    std::wstring desktop;
    std::wstring sentence;
    std::wstring landsIn;  // where a shortcut saved through it would be
  } cases[] = {
      {system.substr(0, system.size() - 1),
       L"Ярлык на рабочем столе не создан: папка рабочего стола находится вне профиля пользователя.", system},
      {linked, L"Ярлык на рабочем столе не создан: папка рабочего стола является ссылкой на другую папку.", inProfile},
  };
  for (const auto& [desktop, sentence, landsIn] : cases) {
    SCOPED_TRACE(Narrow(desktop));
    redirect_.reset();
    redirect_.emplace(desktop);
    StartInstaller();
    app_.Click(kSetupGPS);
    // The refusal is a second line of the one success message, not a box of its own; the next
    // check makes sure that no other box follows.
    ExpectMessage(std::wstring(kDeployed) + L"\n" + sentence);
    EXPECT_TRUE(app_.NoMessageBoxFor(300ms));
    // Looks in the folder the desktop really leads to, so a shortcut written through the link
    // would be found as well.
    EXPECT_FALSE(FileExists(landsIn + L"TarniGPS.lnk"));
    EXPECT_TRUE(ItemsIn(landsIn, L"~tarni*").empty()) << "a temporary file was left behind";
    // The rest is deployed as ever.
    for (const wchar_t* name : kViewerFiles) EXPECT_TRUE(FileExists(viewer_ + name)) << Narrow(name);
    app_.Close();
    // Waits for the process to end, so that the next round's program starts after the desktop has
    // been moved again and does not meet this one.
    ASSERT_TRUE(app_.WaitExit(10s));
  }
}

void DeploymentTest::ExpectNothingWrittenThroughALink(bool plugins) {
  const std::wstring elsewhere = scratch() + L"Elsewhere\\";
  MakeFolders(elsewhere);
  const std::wstring folder = plugins ? plugins_ : viewer_;
  // The link takes the folder's own name, so nothing may be left under that name; the next line
  // makes sure of it.
  tarni::uidriver::RemoveTree(folder);
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str()));
  const UnixLink link(elsewhere, folder.substr(0, folder.size() - 1));
  if (!link.made()) GTEST_SKIP() << "no symbolic link could be made here";
  // With Plugins as the link, the descriptor is the first file to go through it. With the viewer
  // folder as the link, the descriptor still goes into the real Plugins, and Tarni.bin is the
  // first file to be stopped.
  const std::wstring first = folder + (plugins ? L"Markolin.dgxpi" : L"Tarni.bin");
  StartInstaller();
  app_.Click(kSetupGPS);
  auto box = app_.WaitMessageBox(10s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Cannot create file \"" + first + L"\". " + SystemErrorText(ERROR_ACCESS_DENIED)),
            Narrow(box->text));
  EXPECT_EQ(Icon::kError, box->icon);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s)) << "a message followed the error";
  // Comparing with an empty list, instead of asking whether the list is empty, makes a failure
  // print the names of the files that got through.
  EXPECT_EQ(std::vector<std::wstring>{}, ItemsIn(elsewhere, L"*")) << "written through the link";
  EXPECT_FALSE(FileExists(Link()));
}

TEST_F(DeploymentTest, ViewerFolderThatIsALinkIsNeverWrittenThrough) { ExpectNothingWrittenThroughALink(false); }

TEST_F(DeploymentTest, PluginsFolderThatIsALinkIsNeverWrittenThrough) { ExpectNothingWrittenThroughALink(true); }

}  // namespace
}  // namespace tarni::test
