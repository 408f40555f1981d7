// The installer window as the user meets it: the window contract, the city
// boxes and the select-all label; and a window that cannot be made.
#include "build_path.h"
#include "faults/refused_control.h"
#include "installer_fixture.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;

// Adds two helpers to the installer fixture, both working on the live window through app_. The
// tests use them in pairs: a click on the label, then a fresh count of the ticked boxes.
class InstallerWindowTest : public InstallerTest {
 protected:
  int TickedCount() const {
    int ticked = 0;
    for (int i = 0; i < kCityCount; ++i) ticked += app_.Checked(CityBox(i)) ? 1 : 0;
    return ticked;
  }
  // The assertion returns from this helper alone, so after a failed click the calling test still
  // goes on to its own checks.
  void ClickSelectAll() { ASSERT_TRUE(app_.ClickSelectAll()) << "the select-all label did not react"; }
};

TEST_F(InstallerWindowTest, ShowsTheWindowContractAtStart) {
  StartInstaller();
  EXPECT_EQ(L"TInstallForm", app_.WindowClass());
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(app_.Caption()));
  // The starting caption has a leading space, which it loses once the label has been toggled there
  // and back; the comparisons are exact, so the two forms are not interchangeable.
  EXPECT_EQ(" Выбрать все города", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ("2GISShell-3.0.2.msi", Narrow(app_.Text(kGISName)));
  EXPECT_EQ("Установить", Narrow(app_.Text(kSetupGISCore)));
  EXPECT_EQ("Установить", Narrow(app_.Text(kSetupBase)));
  EXPECT_EQ("Отменить", Narrow(app_.Text(kCancelSetupGISData)));
  EXPECT_EQ("Установить", Narrow(app_.Text(kSetupGPS)));
  for (int i = 0; i < kCityCount; ++i) {
    // Stops the test at a missing box, before its caption and state are read.
    ASSERT_NE(nullptr, app_.Control(CityBox(i))) << "box " << CityBox(i);
    EXPECT_EQ(Narrow(kCityCaptions[i]), Narrow(app_.Text(CityBox(i)))) << "box " << CityBox(i);
    EXPECT_FALSE(app_.Checked(CityBox(i))) << Narrow(kCityCaptions[i]);
  }
  EXPECT_FALSE(app_.CurrentMessageBox());
}

TEST_F(InstallerWindowTest, SelectAllTogglesEveryBoxAndItsCaption) {
  StartInstaller();
  ClickSelectAll();
  EXPECT_EQ("Отменить выбор", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ(kCityCount, TickedCount());
  ClickSelectAll();
  EXPECT_EQ("Выбрать все города", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ(0, TickedCount());

  // Boxes ticked by hand leave the label as it is; the next click ticks the
  // rest, the one after unticks all.
  app_.Click(CityBox(kOmsk));
  app_.Click(CityBox(kUfa));
  // Waits for both ticks to show before the label is read; otherwise the unchanged caption could
  // be seen merely because the clicks had not yet been handled.
  ASSERT_TRUE(WaitUntil([&] { return TickedCount() == 2; }, 3s));
  EXPECT_EQ("Выбрать все города", Narrow(app_.Text(kSelectAll)));
  // The click follows the caption and does not invert the boxes: from 2 ticked the count goes to
  // kCityCount, not to kCityCount - 2.
  ClickSelectAll();
  EXPECT_EQ("Отменить выбор", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ(kCityCount, TickedCount());
  ClickSelectAll();
  EXPECT_EQ(0, TickedCount());
}

TEST_F(InstallerWindowTest, SelectAllOverBoxesAllTickedByHandKeepsThemTicked) {
  StartInstaller();
  for (int i = 0; i < kCityCount; ++i) app_.Click(CityBox(i));
  ASSERT_TRUE(WaitUntil([&] { return TickedCount() == kCityCount; }, 5s));
  // With every box already ticked, this click changes the caption alone; only the next one, made
  // under the changed caption, clears them.
  ClickSelectAll();
  EXPECT_EQ("Отменить выбор", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ(kCityCount, TickedCount());
  ClickSelectAll();
  EXPECT_EQ("Выбрать все города", Narrow(app_.Text(kSelectAll)));
  EXPECT_EQ(0, TickedCount());
}

TEST_F(InstallerWindowTest, AWindowThatCannotBeMadeEndsTheProgramWithTheErrorBox) {
  // Declared before the process object, so the hook outlives it and is in place for the whole
  // launch.
  const RefusedControl refused(tarni::uidriver::WindowsPath(TARNI_REFUSE_CONTROL_DLL));
  ASSERT_TRUE(refused) << "the hook could not be set, error " << GetLastError();
  tarni::uidriver::LaunchOptions options;
  options.workingFolder = scratch();
  // The last button of the window: everything before it was made.
  options.environment = {{L"TARNI_REFUSE_CONTROL", std::to_wstring(kSetupGPS)}};
  SealMedium();
  tarni::uidriver::Process installer = tarni::uidriver::Launch(medium() + L"Installer.exe", options);
  ASSERT_TRUE(installer);

  const MessageBoxInfo box = tarni::uidriver::WaitForMessageBox(installer.id(), 20000);
  ASSERT_TRUE(box) << "no error box";
  EXPECT_EQ("Не удалось создать окно программы установки.", Narrow(FirstLine(box.text))) << Narrow(box.text);
  EXPECT_EQ(Narrow(kInstallerCaption), Narrow(box.caption));
  EXPECT_EQ(Icon::kError, box.icon);
  // No half-made window is ever shown.
  for (HWND window : tarni::uidriver::TopLevelWindows(installer.id()))
    EXPECT_FALSE(IsWindowVisible(window) && tarni::uidriver::ClassName(window) == L"TInstallForm");
  // Pressed only after the windows were examined, since the program's windows disappear when it
  // ends.
  ASSERT_TRUE(PressOk(box.window));
  const auto code = installer.WaitForExit(10000);
  ASSERT_TRUE(code) << "the program did not end";
  // A crash also gives a nonzero exit code, so the access violation is ruled out separately.
  EXPECT_NE(0u, *code);
  EXPECT_NE(static_cast<DWORD>(STATUS_ACCESS_VIOLATION), *code) << "it crashed";
}

}  // namespace
}  // namespace tarni::test
