// Checks the UI driver against its own small window: finding controls,
// typing, Tab and Shift+Tab, clicks, check boxes, selection, message boxes
// with their icon, on-screen colours and process ends.
#include <gtest/gtest.h>

#include <string>

#include "build_path.h"
#include "tarni/win/text.h"
#include "uidriver.h"

namespace ui = tarni::uidriver;

namespace {

// Gives each test its own copy of the small test program: SetUp launches it and keeps its main
// window, the body drives that window's controls by number, and TearDown ends the process. The
// program reacts in its own process, so what its handlers do after a key or click is polled for up
// to a time limit.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = ui::Launch(ui::WindowsPath(TARNI_DRIVER_TESTAPP));
    ASSERT_TRUE(app_);
    window_ = ui::WaitForWindow(app_.id(), L"DriverTestWindow", L"Driver test");
    ASSERT_NE(window_, nullptr);
  }
  // GoogleTest runs this even when an assertion in SetUp failed, so Kill is also called when no
  // program started, or when it has already ended by itself.
  void TearDown() override { app_.Kill(); }
  HWND Item(int id) { return ui::Control(window_, id); }

  ui::Process app_;
  HWND window_ = nullptr;
};

TEST_F(DriverTest, PutsTextOnTheClipboardForTheProgramToPaste) {
  ASSERT_TRUE(ui::SetClipboardText(L"55°01′ Ю"));
  ASSERT_TRUE(ui::Focus(Item(10)));
  ui::PressKey('V', ui::kControl);
  // The paste happens in the other process after the key press. The failure text reads the field
  // again, so it shows what arrived by the end of the wait.
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(10)) == L"55°01′ Ю"; }, 3000))
      << "the field shows \"" << tarni::win::Narrow(ui::Text(Item(10))) << "\"";
}

TEST_F(DriverTest, TypesTextAndMovesTheFocusWithTab) {
  ASSERT_TRUE(ui::TypeInto(Item(10), L"12+3 ab"));
  EXPECT_EQ(ui::Text(Item(10)), L"12+3 ab");
  ui::PressKey(VK_TAB);
  EXPECT_TRUE(ui::WaitForFocus(Item(11), 3000));
  // Leaving the first field ran its kill-focus handler.
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(12)) == L"12+3 ab"; }, 3000));
  ui::PressKey(VK_TAB, ui::kShift);
  EXPECT_TRUE(ui::WaitForFocus(Item(10), 3000));
  EXPECT_EQ(ui::FindControl(window_, L"Button", L"Tick"), Item(30));
}

TEST_F(DriverTest, ReadsAndClosesAnErrorMessageBox) {
  // Three characters, so that the whole-field selection checked at the end is 0 to 3, the end
  // being one past the last character.
  ASSERT_TRUE(ui::TypeInto(Item(10), L"abc"));
  ASSERT_TRUE(ui::Click(Item(20)));
  const auto box = ui::WaitForMessageBox(app_.id(), 5000);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.caption, L"Driver test");
  EXPECT_EQ(box.text, L"\u041F\u0440\u0438\u0432\u0435\u0442, box");
  EXPECT_EQ(box.owner, window_);
  EXPECT_EQ(box.icon, ui::Icon::kError);
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  ASSERT_TRUE(ui::CloseMessageBox(box));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(11)) == L"closed"; }, 3000));
  EXPECT_FALSE(ui::CurrentMessageBox(app_.id()));
  // After the box the handler selected the whole first field.
  EXPECT_TRUE(ui::WaitForFocus(Item(10), 3000));
  EXPECT_EQ(ui::Selection(Item(10)), (std::pair<DWORD, DWORD>{0, 3}));
}

TEST_F(DriverTest, AMessageBoxWithoutAnIconSaysSo) {
  ASSERT_TRUE(ui::Click(Item(21)));
  const auto box = ui::WaitForMessageBox(app_.id(), 5000);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, L"plain");
  EXPECT_EQ(box.icon, ui::Icon::kNone);
  EXPECT_TRUE(ui::CloseMessageBox(box));
}

TEST_F(DriverTest, TicksAndClearsACheckBoxByClicking) {
  EXPECT_EQ(ui::CheckState(Item(30)), BST_UNCHECKED);
  // Starting from unticked, each call has to change the state, so one that did nothing would fail
  // the check after it.
  EXPECT_TRUE(ui::SetChecked(Item(30), true));
  EXPECT_EQ(ui::CheckState(Item(30)), BST_CHECKED);
  EXPECT_TRUE(ui::SetChecked(Item(30), false));
  EXPECT_EQ(ui::CheckState(Item(30)), BST_UNCHECKED);
}

TEST_F(DriverTest, ReadsTextColoursFromTheScreen) {
  // Only this check waits for painting. Before that, the checks for an absent colour would prove
  // nothing.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ShowsColour(Item(40), RGB(0, 0, 255)); }, 3000));
  EXPECT_FALSE(ui::ShowsColour(Item(40), RGB(255, 0, 0)));
  EXPECT_TRUE(ui::ShowsColour(Item(41), RGB(255, 0, 0)));
  EXPECT_FALSE(ui::ShowsColour(Item(41), RGB(0, 0, 255)));
}

TEST_F(DriverTest, WaitsForTheExitAndKillsWhatDoesNotEnd) {
  // The result is an optional exit code: empty means still running after 100 ms, while a normal
  // end holds 0.
  EXPECT_FALSE(app_.WaitForExit(100));
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(app_.WaitForExit(5000), 0u);
  // TearDown ends only app_, so this second process is killed here.
  auto second = ui::Launch(ui::WindowsPath(TARNI_DRIVER_TESTAPP));
  ASSERT_TRUE(ui::WaitForWindow(second.id(), L"DriverTestWindow", L""));
  second.Kill();
  EXPECT_FALSE(second.Running());
}

}  // namespace
