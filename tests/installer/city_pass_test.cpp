// The city base installation pass: the bases button, the cancel button and
// the worker, with stand-in city packages on the medium.
#include "installer_fixture.h"

#include <tlhelp32.h>

#include "tarni/win/handles.h"

#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;

class CityPassTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterFakeShell();
  }

  void Tick(int city) {
    app_.Click(CityBox(city));
    ASSERT_TRUE(WaitUntil([&] { return app_.Checked(CityBox(city)); }, 3s)) << Narrow(kCityCaptions[city]);
  }
  bool Ticked(int city) const { return app_.Checked(CityBox(city)); }
  bool WaitUnticked(int city, std::chrono::milliseconds timeout = 30s) const {
    return WaitUntil([&] { return !app_.Checked(CityBox(city)); }, timeout);
  }
  static std::wstring Missing(int city) {
    return std::wstring(L"Базы города ") + kCityCaptions[city] + L" нет в каталоге";
  }

  // The slow package as the given city's package; the pass holds in it
  // until Release().
  void PutHeldPackage(const std::wstring& name) {
    PutPackage(L"hold.msi", name);
    holdFile_ = scratch() + L"hold";
    ASSERT_TRUE(WriteWholeFile(holdFile_, "hold"));
  }
  void StartWithHold() { StartInstaller({{L"TARNI_HOLD_FILE", holdFile_}}); }
  bool WaitHeld() const {
    return WaitUntil([&] { return FileExists(holdFile_ + L".entered"); }, 30s);
  }
  void Release() const { DeleteFileW(holdFile_.c_str()); }
  // Whether some log in TEMP names `packageName`.
  bool LogNames(const std::string& packageName) const {
    for (const auto& log : Logs())
      if (ReadWholeFile(log).find(packageName) != std::string::npos) return true;
    return false;
  }
};

TEST_F(CityPassTest, RefusesWithoutShellAndWithoutTickedBox) {
  StartInstaller();
  app_.Click(kSetupBase);
  ExpectMessage(L"Не выбран ни один город");
  ShellClassRegistration::Clear();
  app_.Click(kSetupBase);
  ExpectMessage(L"Установите сначала оболочку");
  Tick(kOmsk);
  app_.Click(kSetupBase);
  ExpectMessage(L"Установите сначала оболочку");
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_TRUE(Ticked(kOmsk));
}

TEST_F(CityPassTest, ThreeMissingCitiesAreReportedInListOrderEachUntickedOnOk) {
  StartInstaller();
  Tick(kUfa);
  Tick(kAstrakhan);
  Tick(kKemerovo);
  app_.Click(kSetupBase);
  for (int city : {kAstrakhan, kKemerovo, kUfa}) {
    auto box = app_.WaitMessageBox(20s);
    ASSERT_TRUE(box) << "no message for " << Narrow(kCityCaptions[city]);
    EXPECT_EQ(Narrow(Missing(city)), Narrow(box->text));
    EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box->caption));
    EXPECT_TRUE(Ticked(city)) << "unticked before OK";
    ASSERT_TRUE(PressOk(box->window));
    EXPECT_TRUE(WaitUnticked(city, 5s)) << Narrow(kCityCaptions[city]);
  }
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_EQ(" Выбрать все города", Narrow(app_.Text(kSelectAll)));
  EXPECT_TRUE(Logs().empty());
}

TEST_F(CityPassTest, PassLeavesSelectAllCaptionAsItWas) {
  StartInstaller();
  ASSERT_TRUE(app_.ClickSelectAll());
  for (int city = 0; city < kCityCount; ++city)
    if (city != kOmsk) app_.Click(CityBox(city));
  ASSERT_TRUE(WaitUntil([&] { return !Ticked(kAstrakhan) && !Ticked(kChelyabinsk) && Ticked(kOmsk); }, 5s));
  app_.Click(kSetupBase);
  ExpectMessage(Missing(kOmsk));
  EXPECT_TRUE(WaitUnticked(kOmsk, 5s));
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_EQ("Отменить выбор", Narrow(app_.Text(kSelectAll)));
  ASSERT_TRUE(app_.ClickSelectAll());
  EXPECT_EQ("Выбрать все города", Narrow(app_.Text(kSelectAll)));
  for (int city = 0; city < kCityCount; ++city) EXPECT_FALSE(Ticked(city)) << Narrow(kCityCaptions[city]);
}

TEST_F(CityPassTest, InstallsFirstOfTwoMatchesAndNameWithBlanksByFullPath) {
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  PutPackage(L"2GISData_Omsk-2.msi", L"2GISData_Omsk-2.msi");
  PutPackage(L"2GISData_Kazan 2010.msi", L"2GISData_Kazan 2010.msi");
  // A program planted on the medium under Windows Installer's name must not
  // be what runs the packages.
  CopyOrFail(StandinShellExe(), medium() + L"msiexec.exe");
  StartInstaller();
  Tick(kOmsk);
  Tick(kKazan);
  app_.Click(kSetupBase);
  EXPECT_TRUE(WaitUnticked(kKazan));
  EXPECT_TRUE(WaitUnticked(kOmsk));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_TRUE(ProductInstalled(kKazanProduct)) << "the package with blanks in its name did not install";
  EXPECT_NE(ProductInstalled(kOmsk1Product), ProductInstalled(kOmsk2Product)) << "not exactly one Omsk package ran";
  // One log per package run, naming the package by its path on the medium.
  EXPECT_EQ(2u, Logs().size());
  EXPECT_TRUE(LogNames("\\2GISData_Kazan 2010.msi"));
  EXPECT_TRUE(LogNames(ProductInstalled(kOmsk1Product) ? "\\2GISData_Omsk-1.msi" : "\\2GISData_Omsk-2.msi"));
  EXPECT_FALSE(FileExists(medium() + L"standin_shell.log")) << "the planted msiexec.exe was started";
}

TEST_F(CityPassTest, PackagePathLongerThan255CharactersIsNotCut) {
  // A medium deep enough that the package's full path has 258 characters.
  const std::wstring name = L"2GISData_Novosibirsk.msi";
  std::wstring folder = scratch();
  const size_t wanted = 258 - name.size();
  while (folder.size() + 1 < wanted) folder += folder.size() % 40 == 0 ? L'\\' : L'x';
  folder.resize(wanted - 1);
  if (folder.back() == L'\\') folder.back() = L'y';
  folder += L'\\';
  ASSERT_EQ(258u, (folder + name).size());
  MoveMedium(folder);
  PutPackage(name, name);
  StartInstaller();
  Tick(kNovosibirsk);
  app_.Click(kSetupBase);
  EXPECT_TRUE(WaitUnticked(kNovosibirsk));
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_TRUE(ProductInstalled(kNovosibirskProduct));
}

TEST_F(CityPassTest, FailingPackageIsReportedAndStaysTickedAndAMatchingFolderIsNoPackage) {
  PutPackage(L"failing.msi", L"2GISData_Perm.msi");
  MakeFolders(medium() + L"2GISData_Tomsk_dir.msi");
  StartInstaller();
  Tick(kTomsk);
  Tick(kPerm);
  app_.Click(kSetupBase);

  auto box = app_.WaitMessageBox(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ("Не удалось установить базу города Пермь (код 1603)", Narrow(FirstLine(box->text)));
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box->caption));
  EXPECT_TRUE(MessageNamesLog(box->text, Logs())) << Narrow(box->text);
  EXPECT_TRUE(LogNames("Tarni stand-in failing package"));
  ASSERT_TRUE(PressOk(box->window));

  // The folder is no file of the medium's payload list: the city has no
  // package, and nothing goes to Windows Installer.
  box = app_.WaitMessageBox(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(Missing(kTomsk)), Narrow(box->text));
  ASSERT_TRUE(PressOk(box->window));

  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_TRUE(Ticked(kPerm));
  EXPECT_FALSE(Ticked(kTomsk));  // a missing base's box is unticked, as ever
  EXPECT_EQ(1u, Logs().size());
}

TEST_F(CityPassTest, CancelledPackageStaysTickedWithoutAMessage) {
  PutPackage(L"cancel.msi", L"2GISData_Ufa.msi");
  StartInstaller();
  Tick(kUfa);
  Tick(kChelyabinsk);  // missing: its message marks the end of the pass
  app_.Click(kSetupBase);
  // The user chose to cancel Уфа: no message for it, and its box stays
  // ticked for the next pass.
  auto box = app_.WaitMessageBox(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(Missing(kChelyabinsk)), Narrow(box->text));
  EXPECT_EQ(Icon::kNone, box->icon);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(WaitUnticked(kChelyabinsk, 5s));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_TRUE(Ticked(kUfa));
  EXPECT_FALSE(ProductInstalled(kCancelProduct));
  EXPECT_EQ(1u, Logs().size()) << "the cancelled package did not run once";
}

TEST_F(CityPassTest, PackagesAskingForARestartCountAsInstalledAndTheRestartIsSaidOnceAtTheEnd) {
  PutPackage(L"restart-kazan.msi", L"2GISData_Kazan.msi");
  PutPackage(L"2GISData_Novosibirsk.msi", L"2GISData_Novosibirsk.msi");
  PutPackage(L"restart-omsk.msi", L"2GISData_Omsk.msi");
  StartInstaller();
  for (int city : {kKazan, kNovosibirsk, kOmsk}) Tick(city);
  app_.Click(kSetupBase);
  // Казань asks for a restart, Новосибирск does not, Омск asks again: all
  // three are installed, and once the pass is over one message says it.
  auto box = app_.WaitMessageBox(60s);
  ASSERT_TRUE(box);
  EXPECT_EQ("Для завершения установки необходимо перезагрузить Windows", Narrow(box->text));
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box->caption));
  for (int city : {kKazan, kNovosibirsk, kOmsk}) EXPECT_FALSE(Ticked(city)) << Narrow(kCityCaptions[city]);
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1500ms)) << "the restart was said more than once";
  EXPECT_TRUE(ProductInstalled(kRestartKazanProduct));
  EXPECT_TRUE(ProductInstalled(kNovosibirskProduct));
  EXPECT_TRUE(ProductInstalled(kRestartOmskProduct));
}

TEST_F(CityPassTest, PackageCannotBeReplacedWhileItsInstallationRuns) {
  PutHeldPackage(L"2GISData_Kemerovo.msi");
  const std::wstring package = medium() + L"2GISData_Kemerovo.msi";
  const std::wstring other = scratch() + L"other.msi";
  CopyOrFail(PackageFile(L"failing.msi"), other);
  StartWithHold();
  Tick(kKemerovo);
  app_.Click(kSetupBase);
  ASSERT_TRUE(WaitHeld());

  // While Windows Installer works on it, the package can be read but not
  // written, replaced, renamed or deleted.
  EXPECT_TRUE(tarni::win::UniqueHandle(CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                   OPEN_EXISTING, 0, nullptr)));
  EXPECT_FALSE(tarni::win::UniqueHandle(CreateFileW(package.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  EXPECT_FALSE(MoveFileExW(other.c_str(), package.c_str(), MOVEFILE_REPLACE_EXISTING)) << "replaced";
  EXPECT_FALSE(MoveFileW(package.c_str(), (package + L".old").c_str())) << "renamed";
  EXPECT_FALSE(DeleteFileW(package.c_str())) << "deleted";
  EXPECT_EQ(ReadWholeFile(PackageFile(L"hold.msi")), ReadWholeFile(package));

  // Once it has ended, the medium's file is free again.
  Release();
  ASSERT_TRUE(WaitUnticked(kKemerovo));
  EXPECT_TRUE(ProductInstalled(kHoldProduct));
  EXPECT_TRUE(WaitUntil([&] { return MoveFileExW(other.c_str(), package.c_str(), MOVEFILE_REPLACE_EXISTING); }, 5s));
}

TEST_F(CityPassTest, BoxesTickedDuringPassAndSecondStartWhileInPackage) {
  PutHeldPackage(L"2GISData_Kemerovo.msi");
  PutPackage(L"2GISData_Novosibirsk.msi", L"2GISData_Novosibirsk.msi");
  StartWithHold();
  Tick(kKemerovo);
  app_.Click(kSetupBase);
  ASSERT_TRUE(WaitHeld());

  // The window stays live: a city not yet reached joins this pass, a city
  // already passed waits for the next one, and a second start changes nothing.
  Tick(kNovosibirsk);
  Tick(kAstrakhan);
  app_.Click(kSetupBase);
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_TRUE(Ticked(kKemerovo));

  Release();
  EXPECT_TRUE(WaitUnticked(kKemerovo));
  EXPECT_TRUE(WaitUnticked(kNovosibirsk));
  EXPECT_TRUE(ProductInstalled(kNovosibirskProduct));
  EXPECT_TRUE(ProductInstalled(kHoldProduct));
  EXPECT_TRUE(app_.NoMessageBoxFor(1500ms)) << "Астрахань was reached in the same pass";
  EXPECT_TRUE(Ticked(kAstrakhan));
  EXPECT_EQ(2u, Logs().size()) << "a package ran twice";

  // The next pass takes the box left ticked.
  app_.Click(kSetupBase);
  ExpectMessage(Missing(kAstrakhan));
  EXPECT_TRUE(WaitUnticked(kAstrakhan, 5s));
}

TEST_F(CityPassTest, CancelStopsBeforeTheNextCityAndStartResumesThePass) {
  PutHeldPackage(L"2GISData_Astrakhan.msi");
  StartWithHold();
  Tick(kAstrakhan);
  Tick(kBarnaul);
  app_.Click(kSetupBase);
  ASSERT_TRUE(WaitHeld());
  app_.Click(kCancelSetupGISData);
  EXPECT_TRUE(app_.NoMessageBoxFor(300ms));
  Release();
  // The package in hand ends on its own; no further city is taken.
  ASSERT_TRUE(WaitUntil([&] { return ProductInstalled(kHoldProduct); }, 30s));
  EXPECT_TRUE(app_.NoMessageBoxFor(1500ms)) << "the pass went on after cancel";
  EXPECT_TRUE(Ticked(kBarnaul));

  // With no box ticked a start is refused and the pass stays stopped.
  app_.Click(CityBox(kBarnaul));
  ASSERT_TRUE(WaitUnticked(kBarnaul, 3s));
  if (Ticked(kAstrakhan)) app_.Click(CityBox(kAstrakhan));
  ASSERT_TRUE(WaitUnticked(kAstrakhan, 3s));
  app_.Click(kSetupBase);
  ExpectMessage(L"Не выбран ни один город");
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));

  // A start goes on with the next city.
  Tick(kBarnaul);
  app_.Click(kSetupBase);
  ExpectMessage(Missing(kBarnaul));
  EXPECT_TRUE(WaitUnticked(kBarnaul, 5s));
  EXPECT_TRUE(app_.NoMessageBoxFor(500ms));
  EXPECT_EQ(1u, Logs().size());
}

// Whether a process of that executable name runs.
bool ProcessRuns(const wchar_t* name) {
  tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) return true;
  return false;
}

TEST_F(CityPassTest, ClosingAtAnyMomentOfAPassEndsTheProgramCleanly) {
  // A pass over four cities: Астрахань missing (a message), Казань the slow
  // package, Омск a package, Уфа missing (a message). Each round starts the
  // program afresh, goes as far as its moment, and closes the window there.
  PutHeldPackage(L"2GISData_Kazan.msi");
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  const char* const moments[] = {
      "before any pass",
      "as the pass starts",
      "during the first message box",
      "as the first message box is answered",
      "during a package run",
      "as the package run ends",
      "during the second message box",
  };
  for (int moment = 0; moment < static_cast<int>(std::size(moments)); ++moment) {
    SCOPED_TRACE(moments[moment]);
    ASSERT_TRUE(WriteWholeFile(holdFile_, "hold"));
    DeleteFileW((holdFile_ + L".entered").c_str());
    StartWithHold();
    if (moment >= 1) {
      for (int city : {kAstrakhan, kKazan, kOmsk, kUfa}) ASSERT_NO_FATAL_FAILURE(Tick(city));
      app_.Click(kSetupBase);
    }
    std::optional<MessageBoxInfo> box;
    if (moment >= 2) {
      box = app_.WaitMessageBox(20s);
      ASSERT_TRUE(box);
      ASSERT_EQ(Narrow(Missing(kAstrakhan)), Narrow(box->text));
    }
    if (moment >= 3) {
      ASSERT_TRUE(PressOk(box->window));
    }
    if (moment >= 4) {
      ASSERT_TRUE(WaitHeld());
    }
    if (moment >= 5) {
      Release();
      ASSERT_TRUE(WaitUnticked(kKazan));
    }
    if (moment >= 6) {
      box = app_.WaitMessageBox(30s);
      ASSERT_TRUE(box);
      ASSERT_EQ(Narrow(Missing(kUfa)), Narrow(box->text));
    }

    app_.Close();
    const auto code = app_.WaitExit(5s);
    ASSERT_TRUE(code) << "the program did not end";
    // It ends cleanly (a crash ends with its exception code), and its exit
    // code tells what became of the pass: nothing asked (0), a city missing
    // (1603, from the first message on), or the pass cut short before that
    // (1602; as the pass starts, Астрахань may or may not have been reached).
    if (moment == 0)
      EXPECT_EQ(0u, *code);
    else if (moment == 1)
      EXPECT_TRUE(*code == 1602u || *code == 1603u) << *code;
    else
      EXPECT_EQ(1603u, *code);
    EXPECT_EQ(nullptr, FindWindowW(L"#32770", kInstallerCaption)) << "a message box was left behind";

    // A package under way goes on as a process of its own and ends.
    Release();
    EXPECT_TRUE(WaitUntil([] { return !ProcessRuns(L"msiexec.exe"); }, 60s));
    UninstallStandinProducts();
  }

  // And the program starts again as usual.
  StartInstaller();
  app_.Click(kSetupBase);
  ExpectMessage(L"Не выбран ни один город");
  app_.Close();
  const auto code = app_.WaitExit(5s);
  ASSERT_TRUE(code);
  EXPECT_EQ(0u, *code);
}

}  // namespace
}  // namespace tarni::test
