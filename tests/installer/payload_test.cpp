// The medium's payload list as a user meets it: the real Installer.exe from
// a medium sealed by the same step as the medium's assembly (medium/seal),
// with a file changed after the sealing, a city package planted beside the
// listed one, and a program that carries no list at all.
#include "installer_fixture.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;

class PayloadTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (HasFatalFailure()) return;
    desktop_ = scratch() + L"Desktop\\";
    MakeFolders(desktop_);
    redirect_.emplace(desktop_.substr(0, desktop_.size() - 1));
    const std::wstring exe = RegisterFakeShell();
    plugins_ = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Plugins\\";
    viewer_ = plugins_ + L"Tarni Ostrel\\";
  }
  void TearDown() override {
    InstallerTest::TearDown();
    redirect_.reset();
  }

  void Tick(int city) {
    app_.Click(CityBox(city));
    ASSERT_TRUE(WaitUntil([&] { return app_.Checked(CityBox(city)); }, 3s)) << Narrow(kCityCaptions[city]);
  }

  // Nothing of a deployment anywhere: no folder, no plug-in descriptor, no
  // shortcut, no entry in Windows' list of programs, no registration.
  void ExpectNothingDeployed() const {
    EXPECT_FALSE(FolderExists(viewer_)) << "the viewer's folder was made";
    EXPECT_FALSE(FileExists(plugins_ + L"Markolin.dgxpi")) << "the plug-in's descriptor was copied";
    EXPECT_TRUE(ItemsIn(desktop_, L"*").empty()) << "a shortcut was saved";
    tarni::win::UniqueKey key;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, key.put()))
        << "an uninstall entry was written";
    tarni::win::UniqueKey progId;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\TarniGPS.Position", 0,
                                           KEY_READ | KEY_WOW64_64KEY, progId.put()))
        << "the viewer was registered";
  }

  std::wstring desktop_, plugins_, viewer_;
  std::optional<DesktopRedirect> redirect_;
};

TEST_F(PayloadTest, OneByteChangedInTheUninstallerAfterSealingDeploysNothing) {
  StartInstaller();  // the medium is sealed as it is now
  // Between the start and the click, an ordinary user changes one byte of
  // the program that the uninstall entry would run as administrator.
  const std::wstring uninstaller = sourceFolder() + L"Uninstall.exe";
  std::string bytes = ReadWholeFile(uninstaller);
  ASSERT_GT(bytes.size(), 1000u);
  bytes[bytes.size() / 2] ^= 0x01;
  ASSERT_TRUE(WriteWholeFile(uninstaller, bytes));

  app_.Click(kSetupGPS);
  const auto box = app_.WaitMessageBox(20s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"Файл \"" + uninstaller +
                   L"\" изменён: он не совпадает с записанным на установочный диск. Ничего не записано."),
            Narrow(box->text));
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box->caption));
  ASSERT_TRUE(PressOk(box->window));
  ExpectNothingDeployed();
}

TEST_F(PayloadTest, FileAddedAfterSealingIsNotOnTheListAndDeploysNothing) {
  const std::wstring plugin = sourceFolder() + L"Markolin.dll";
  const std::string content = ReadWholeFile(plugin);
  ASSERT_TRUE(DeleteFileW(plugin.c_str()));
  SealMedium();
  ASSERT_TRUE(WriteWholeFile(plugin, "MZ a library put in its place"));
  sealMedium_ = false;
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(L"Файл \"" + plugin +
                L"\" не входит в установочный диск: его нет в списке файлов диска. Ничего не записано.");
  ExpectNothingDeployed();
}

TEST_F(PayloadTest, PlantedCityPackageIsNeverRunAndAChangedOneNamesItsCity) {
  PutPackage(L"2GISData_Kazan 2010.msi", L"2GISData_Kazan 2010.msi");
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  SealMedium();
  // After the sealing: a package matching Kazan whose name sorts before the
  // listed one, and Omsk's listed package replaced by another.
  PutPackage(L"2GISData_Omsk-2.msi", L"2GISData_Kazan 0.msi");
  PutPackage(L"failing.msi", L"2GISData_Omsk-1.msi");
  sealMedium_ = false;
  StartInstaller();
  Tick(kKazan);
  Tick(kOmsk);
  app_.Click(kSetupBase);

  const auto box = app_.WaitMessageBox(60s);
  ASSERT_TRUE(box);
  EXPECT_EQ(Narrow(L"База города Омск не установлена. Файл \"" + medium() +
                   L"2GISData_Omsk-1.msi\" изменён: он не совпадает с записанным на установочный диск."),
            Narrow(box->text));
  ASSERT_TRUE(PressOk(box->window));
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_FALSE(app_.Checked(CityBox(kKazan)));
  EXPECT_TRUE(app_.Checked(CityBox(kOmsk))) << "a refused city stays ticked";
  EXPECT_TRUE(ProductInstalled(kKazanProduct)) << "the listed Kazan package did not run";
  EXPECT_FALSE(ProductInstalled(kOmsk2Product)) << "the planted package ran";
  EXPECT_FALSE(ProductInstalled(kFailingProduct)) << "the changed package ran";
  // Windows Installer ran once, on the listed package (one log per run).
  const std::vector<std::wstring> logs = Logs();
  ASSERT_EQ(1u, logs.size());
  EXPECT_NE(std::string::npos, ReadWholeFile(logs[0]).find("\\2GISData_Kazan 2010.msi"));
}

TEST_F(PayloadTest, ProgramWithoutAListSaysTheMediumIsIncomplete) {
  PutPackage(L"2GISData_Omsk-1.msi", L"2GISData_Omsk-1.msi");
  sealMedium_ = false;  // the program as built, not assembled into a medium
  StartInstaller();
  const std::wstring incomplete =
      L"Установочный диск неполон: в программе установки нет списка его файлов. Соберите диск заново.";
  app_.Click(kSetupGPS);
  ExpectMessage(incomplete);
  ExpectNothingDeployed();
  Tick(kOmsk);
  app_.Click(kSetupBase);
  ExpectMessage(incomplete);
  EXPECT_TRUE(app_.NoMessageBoxFor(1s));
  EXPECT_FALSE(ProductInstalled(kOmsk1Product));
  EXPECT_TRUE(Logs().empty());
}

}  // namespace
}  // namespace tarni::test
