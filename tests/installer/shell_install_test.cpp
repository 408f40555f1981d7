// Installing the map shell from its package (the stand-in shell package),
// starting it once afterwards, and a package that fails.
#include "installer_fixture.h"

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;
using tarni::win::Widen;

std::wstring InstalledShellFolder() { return ProgramFilesFolder() + L"Tarni Stand-in Shell\\"; }

std::vector<std::string> ShellRecord() { return StandinShellRecord(InstalledShellFolder()); }

// The command line after its program name.
std::string ArgumentsOf(const std::string& commandLine) {
  size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == '"')
    end = commandLine.find('"', 1) + 1;
  else
    end = commandLine.find(' ');
  if (end == 0 || end == std::string::npos) return {};
  const size_t start = commandLine.find_first_not_of(' ', end);
  return start == std::string::npos ? std::string() : commandLine.substr(start);
}

TEST_F(InstallerTest, ShellAlreadyInstalledIsOnlyReported) {
  const std::wstring exe = RegisterFakeShell();
  PutShellPackage();
  StartInstaller();
  app_.Click(kSetupGISCore);
  ExpectMessage(L"Оболочка уже установлена");
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_TRUE(Logs().empty());
  EXPECT_FALSE(ProductInstalled(kShellProduct));
  EXPECT_FALSE(FileExists(exe.substr(0, exe.find_last_of(L'\\')) + L"\\standin_shell.log"));
  EXPECT_EQ(nullptr, FindWindowW(L"TarniStandinShell", nullptr));
}

// The record's start: started once, from the installed executable, with no
// arguments, in its own folder.
void ExpectStartedOnceInItsFolder(const std::vector<std::string>& record) {
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(0u, record[0].rfind("start ", 0));
  EXPECT_NE(std::string::npos, record[0].find(Narrow(InstalledShellFolder()) + "StandinShell.exe")) << record[0];
  EXPECT_EQ("", ArgumentsOf(record[0].substr(6))) << "the shell got arguments: " << record[0];
  EXPECT_EQ(FolderLine(InstalledShellFolder()), WithoutTrailingBackslash(record[1]));
  for (std::size_t i = 2; i < record.size(); ++i) EXPECT_EQ("end", record[i]) << "started again";
}

// One verbose log in TEMP, of this package, given by its full path.
void ExpectOneLogOfTheDefaultPackage(const std::vector<std::wstring>& logs) {
  ASSERT_EQ(1u, logs.size());
  EXPECT_NE(std::string::npos, ReadWholeFile(logs[0]).find("\\data\\2GISShell-3.0.2.msi"))
      << "log does not name the package";
}

TEST_F(InstallerTest, InstalledShellIsStartedOnceByTheDesktopShellAndNotWaitedFor) {
  PutShellPackage();
  StartInstaller();
  app_.Click(kSetupGISCore);

  // Windows Installer runs the package from the medium's data folder, then
  // the desktop's shell starts the freshly installed shell.
  ASSERT_TRUE(WaitUntil([] { return ShellRecord().size() >= 2; }, 30s)) << "the shell was not started";
  EXPECT_TRUE(ProductInstalled(kShellProduct));
  auto registered = ShellClassRegistration::ReadDefault();
  ASSERT_TRUE(registered);
  EXPECT_EQ(L"\"" + InstalledShellFolder() + L"StandinShell.exe\"", *registered);
  ExpectOneLogOfTheDefaultPackage(Logs());

  // The installer did not wait: its window takes input while the shell runs.
  ASSERT_TRUE(WaitUntil([] { return FindWindowW(L"TarniStandinShell", nullptr) != nullptr; }, 10s));
  app_.Click(kSetupGISCore);
  ExpectMessage(L"Оболочка уже установлена");
  const auto record = ShellRecord();
  EXPECT_EQ(2u, record.size()) << "the shell was started again or has ended";
  ExpectStartedOnceInItsFolder(record);
  EndStandinShells();
}

TEST_F(InstallerTest, WithoutDesktopShellTheInstalledShellIsNamedNotStarted) {
  // The installer runs as an administrator: a shell started by it would run
  // with those rights. Where no desktop shell can start it as the desktop's
  // user, the user is told where it is instead.
  const DesktopShellWithheld withheld;
  PutShellPackage();
  StartInstaller();
  app_.Click(kSetupGISCore);
  ExpectMessage(L"Оболочка ДубльГИС установлена. Запустите её: " + InstalledShellFolder() + L"StandinShell.exe");
  EXPECT_TRUE(ProductInstalled(kShellProduct));
  ExpectOneLogOfTheDefaultPackage(Logs());
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_TRUE(ShellRecord().empty()) << "the shell was started";
  EXPECT_EQ(nullptr, FindWindowW(L"TarniStandinShell", nullptr));
  // The window takes input again.
  app_.Click(kSetupGISCore);
  ExpectMessage(L"Оболочка уже установлена");
}

TEST_F(InstallerTest, ShellPackageCannotBeReplacedWhileItsInstallationRuns) {
  // The slow package in the shell package's place (it installs no shell).
  PutShellPackage(L"hold.msi");
  const std::wstring package = medium() + L"data\\" + kShellPackageName;
  holdFile_ = scratch() + L"hold";
  ASSERT_TRUE(WriteWholeFile(holdFile_, "hold"));
  StartInstaller({{L"TARNI_HOLD_FILE", holdFile_}});
  app_.Click(kSetupGISCore);
  ASSERT_TRUE(WaitUntil([&] { return FileExists(holdFile_ + L".entered"); }, 30s));
  EXPECT_FALSE(tarni::win::UniqueHandle(CreateFileW(package.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr)));
  EXPECT_FALSE(MoveFileW(package.c_str(), (package + L".old").c_str())) << "renamed";
  EXPECT_FALSE(DeleteFileW(package.c_str())) << "deleted";
  DeleteFileW(holdFile_.c_str());
  ASSERT_TRUE(WaitUntil([] { return ProductInstalled(kHoldProduct); }, 30s));
  EXPECT_TRUE(WaitUntil([&] { return DeleteFileW(package.c_str()) != FALSE; }, 5s)) << "still held afterwards";
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
}

TEST_F(InstallerTest, FailingShellPackageIsReportedWithItsCodeAndLog) {
  PutShellPackage(L"failing.msi");
  StartInstaller();
  app_.Click(kSetupGISCore);
  auto box = app_.WaitMessageBox(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ("Не удалось установить оболочку ДубльГИС (код 1603)", Narrow(FirstLine(box->text)));
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box->caption));
  auto logs = Logs();
  ASSERT_EQ(1u, logs.size());
  EXPECT_TRUE(MessageNamesLog(box->text, logs)) << Narrow(box->text) << " / log " << Narrow(logs[0]);
  // Wine's log of a failed launch condition names the product, not the path.
  EXPECT_NE(std::string::npos, ReadWholeFile(logs[0]).find("Tarni stand-in failing package"));
  EXPECT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_EQ(nullptr, FindWindowW(L"TarniStandinShell", nullptr));
  EXPECT_FALSE(ShellClassRegistration::ReadDefault());
  EXPECT_FALSE(ProductInstalled(kFailingProduct));
  // Nothing was kept: the next click tries the package again.
  app_.Click(kSetupGISCore);
  box = app_.WaitMessageBox(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ("Не удалось установить оболочку ДубльГИС (код 1603)", Narrow(FirstLine(box->text)));
  EXPECT_TRUE(PressOk(box->window));
  EXPECT_EQ(2u, Logs().size()) << "each run writes its own log";
}

TEST_F(InstallerTest, ShellPackageChosenThroughBrowseDialogInstallsFromItsFolder) {
  const std::wstring other = scratch() + L"Другая папка\\";
  MakeFolders(other);
  CopyOrFail(PackageFile(kShellPackageName), other + L"Shell Setup.msi");
  StartInstaller();

  // Cancelled: nothing changes.
  app_.Click(kBrowse);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = FileDialogOf(app_.processId())) != nullptr; }, 10s));
  EXPECT_EQ("Установочный файл", Narrow(FileDialogFilter(dialog)));
  CancelFileDialog(dialog);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5s));
  EXPECT_EQ("2GISShell-3.0.2.msi", Narrow(app_.Text(kGISName)));

  // A name that names no file yet is taken as it is, like any other.
  app_.Click(kBrowse);
  ASSERT_TRUE(WaitUntil([&] { return (dialog = FileDialogOf(app_.processId())) != nullptr; }, 10s));
  ChooseInFileDialog(dialog, other + L"Ещё нет.msi");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5s)) << "the dialog refused a file that does not exist";
  EXPECT_EQ("Ещё нет.msi", Narrow(app_.Text(kGISName)));
  EXPECT_TRUE(app_.NoMessageBoxFor(300ms));

  // Chosen: the field shows the name alone, the package runs from its folder.
  app_.Click(kBrowse);
  ASSERT_TRUE(WaitUntil([&] { return (dialog = FileDialogOf(app_.processId())) != nullptr; }, 10s));
  ChooseInFileDialog(dialog, other + L"Shell Setup.msi");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5s));
  EXPECT_EQ("Shell Setup.msi", Narrow(app_.Text(kGISName)));
  app_.Click(kSetupGISCore);
  ASSERT_TRUE(WaitUntil([] { return !ShellRecord().empty(); }, 30s)) << "the chosen package did not install the shell";
  EXPECT_TRUE(ProductInstalled(kShellProduct));
  auto logs = Logs();
  ASSERT_EQ(1u, logs.size());
  EXPECT_NE(std::string::npos, ReadWholeFile(logs[0]).find("\\Shell Setup.msi"));
  EndStandinShells();
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
}

}  // namespace
}  // namespace tarni::test
