// Windows made from tables: every kind of control made with its class,
// styles, identifier, text, font, picture and place; the table's order as
// the Tab order and the z-order; a control the system refuses; labels that
// grow to their text; pictures that keep their control's size; texts in
// and out; and a main window's class, client area and place. Lengths are
// designed at 96 DPI and compared with Windows' own MulDiv at the screen's
// DPI.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarni/win/controls.h"
#include "tarni/win/dpi.h"
#include "tarni/win/window.h"

namespace {

using tarni::win::ControlKind;
using tarni::win::ControlSpec;

// These tests build windows from tables and compare the result with what plain Win32 calls report
// about them. Each ControlTable test gets a fresh parent, fonts and an image list, passes its rows
// to CreateControls, then finds the controls by identifier and queries them. The MainWindows tests
// do the same for whole windows through a small class derived from the shared base. Expected
// lengths go through Dpi and Scaled, so the tests hold at whatever DPI the screen has.
int Dpi() { return GetDeviceCaps(tarni::win::WindowDC(nullptr).get(), LOGPIXELSY); }
// MulDiv rounds to the nearest integer: at 120 DPI, 3 gives 3.75 and so 4, and 93 gives 116.25 and
// so 116.
int Scaled(int pixels) { return MulDiv(pixels, Dpi(), 96); }

// Negative lengths are included because MulDiv rounds halves away from zero: at 144 DPI, 1 becomes
// 2 and -1 becomes -2. Plain integer division after adding a half would differ there.
TEST(ScreenLengths, ScaleAsWindowsMulDivDoesAtEveryCommonDpi) {
  for (const int dpi : {72, 96, 120, 144, 168, 192, 240, 288})
    for (int pixels = -600; pixels <= 600; ++pixels)
      ASSERT_EQ(MulDiv(pixels, dpi, 96), tarni::ScaleToDpi(pixels, dpi)) << pixels << " at " << dpi;
  // The loop passes the DPI in; this checks the variant that takes it from the screen.
  EXPECT_EQ(Scaled(571), tarni::win::ScaleToScreen(571));
}

// A plain top-level window to put controls in, destroyed at the end.
class Parent {
 public:
  // The window is never shown, as WS_VISIBLE is not among its styles. A failed creation leaves a
  // null handle, which SetUp checks for.
  Parent() {
    handle_ = CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"controls", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // Destroying the parent also destroys the controls made in it, so tests need not remove them.
  ~Parent() {
    if (handle_) DestroyWindow(handle_);
  }
  // Not copyable, since two owners would destroy the same window twice.
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;
  HWND get() const { return handle_; }

 private:
  HWND handle_;
};

// If the class name cannot be read, the result is empty, and names beyond 63 characters are cut.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// The parent is new for each test, so identifiers need to be unique only within one table.
class ControlTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, parent_.get());
    fonts_ = tarni::win::ScreenFonts(kFonts);
    // The list holds no images. The tests only check that a button received this very handle.
    pictures_.emplace_back(ImageList_Create(Scaled(24), Scaled(24), ILC_COLOR24 | ILC_MASK, 1, 0));
  }
  tarni::win::ControlResources Resources() const { return {fonts_, pictures_}; }

  // A row names its font by its index here: 0 is Tahoma, 1 is Arial.
  static constexpr tarni::win::FontSpec kFonts[] = {{L"Tahoma", 11}, {L"Arial", 19, true, true}};
  Parent parent_;
  std::vector<tarni::win::Font> fonts_;
  std::vector<tarni::win::ImageList> pictures_;
};

TEST_F(ControlTable, EachKindIsMadeWithItsClassStylesTextFontAndPlace) {
  struct Expected {
    const wchar_t* className;
    DWORD style;  // beyond WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS
    DWORD exStyle;
  };
  // The values after the text are the row's own style, the index of its font and, for the button,
  // the index of its picture.
  const std::vector<ControlSpec> table = {
      {ControlKind::Edit, 11, {10, 20, 30, 21}, L"00", WS_TABSTOP, 0},
      {ControlKind::Memo, 12, {0, 100, 200, 60}, L"строка\r\nещё строка", ES_READONLY, 1},
      {ControlKind::Button, 13, {50, 60, 93, 33}, L"  ДубльГис  ", 0, 0, 0},
      {ControlKind::CheckBox, 14, {196, 38, 31, 17}, L"М", WS_TABSTOP, 1},
      {ControlKind::GroupBox, 15, {4, 82, 559, 157}, L"Карты городов", 0, 0},
      {ControlKind::Picture, 16, {26, 300, 151, 50}, L"", 0, 0},
      {ControlKind::Frame, 17, {18, 294, 167, 62}, L"", 0, 0},
  };
  // Paired with the table by index, so both must keep the same order and length. The styles are
  // the row's own plus those that its kind must bring, such as ES_MULTILINE for a memo.
  const Expected expected[] = {
      {L"Edit", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
      {L"Edit", ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE},
      {L"Button", BS_PUSHBUTTON, 0},
      {L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 0},
      {L"Button", BS_GROUPBOX, 0},
      {L"Static", SS_BITMAP | SS_CENTERIMAGE, 0},
      {L"Static", SS_SUNKEN, 0},
  };
  tarni::win::CreateControls(parent_.get(), table, Resources());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ControlSpec& row = table[i];
    SCOPED_TRACE(row.id);
    HWND control = GetDlgItem(parent_.get(), row.id);
    ASSERT_NE(nullptr, control);
    // Window class names ignore case, so the spelling that the system reports may differ.
    EXPECT_EQ(0, lstrcmpiW(expected[i].className, ClassOf(control).c_str())) << ClassOf(control);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const DWORD wanted = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | expected[i].style;
    // Only the wanted bits must be present; others may be set as well.
    EXPECT_EQ(wanted, style & wanted) << std::hex << style;
    // The client edge is checked both ways: rows with 0 must not have it. Other extended styles
    // are masked out.
    EXPECT_EQ(expected[i].exStyle,
              static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(row.text, tarni::win::WindowText(control));
    if (row.kind != ControlKind::Picture) {  // it shows no text and keeps no font
      // Compares the handle, so the control must use the shared font itself and not an equal one.
      EXPECT_EQ(reinterpret_cast<LRESULT>(fonts_[static_cast<std::size_t>(row.font)].get()),
                SendMessageW(control, WM_GETFONT, 0, 0));
    }
    const RECT place = tarni::win::ControlRect(control);
    // Position and size are each scaled on their own. At 120 DPI the first row's left edge 10
    // becomes 13 and its width 30 becomes 38, so its right edge is at 51, while 40 scaled directly
    // would give 50.
    EXPECT_EQ(Scaled(row.place.left), place.left);
    EXPECT_EQ(Scaled(row.place.top), place.top);
    EXPECT_EQ(Scaled(row.place.width), place.right - place.left);
    EXPECT_EQ(Scaled(row.place.height), place.bottom - place.top);
  }
  // The button's picture, standing 4 pixels (at 96 DPI) from its left edge.
  BUTTON_IMAGELIST image{};
  ASSERT_TRUE(SendMessageW(GetDlgItem(parent_.get(), 13), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&image)));
  EXPECT_EQ(pictures_[0].get(), image.himl);
  EXPECT_EQ(Scaled(4), image.margin.left);
}

TEST_F(ControlTable, TheTablesOrderIsTheTabOrderAndTheZOrder) {
  // The group box covers the area of all the others. Coming last, it lies beneath them in the
  // z-order.
  const std::vector<ControlSpec> table = {
      {ControlKind::Edit, 21, {10, 10, 30, 21}, L"1", WS_TABSTOP},
      {ControlKind::Edit, 22, {50, 10, 30, 21}, L"2", 0},  // not a tab stop
      {ControlKind::CheckBox, 23, {10, 40, 60, 17}, L"3", WS_TABSTOP},
      {ControlKind::Edit, 24, {90, 10, 30, 21}, L"4", WS_TABSTOP},
      {ControlKind::GroupBox, 25, {0, 0, 200, 100}, L"5", 0},
  };
  tarni::win::CreateControls(parent_.get(), table, Resources());
  std::vector<int> zOrder;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
  // to bottom.
  for (HWND child = GetWindow(parent_.get(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    zOrder.push_back(GetDlgCtrlID(child));
  EXPECT_EQ((std::vector<int>{21, 22, 23, 24, 25}), zOrder);
  std::vector<int> tabOrder;
  HWND stop = GetNextDlgTabItem(parent_.get(), nullptr, FALSE);
  // There are three tab stops, so the fourth step shows the wrap back to 21. Control 22 and the
  // group box are passed over.
  for (int i = 0; i < 4 && stop; ++i, stop = GetNextDlgTabItem(parent_.get(), stop, FALSE))
    tabOrder.push_back(GetDlgCtrlID(stop));
  EXPECT_EQ((std::vector<int>{21, 23, 24, 21}), tabOrder);
}

// Refuses, through a CBT hook of this thread, the creation of the child
// window with one control identifier.
int refusedId = 0;
LRESULT CALLBACK RefuseOne(int code, WPARAM wParam, LPARAM lParam) {
  // A nonzero answer to HCBT_CREATEWND makes the system give up the window, and its creation
  // returns null.
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    // hMenu holds the identifier only for a child window; for a top-level window it is a menu
    // handle, hence the style test first.
    if ((create->lpcs->style & WS_CHILD) && reinterpret_cast<INT_PTR>(create->lpcs->hMenu) == refusedId) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ControlTable, ARefusedControlEndsTheMakingWithAnError) {
  // Set before the hook is installed, as the hook compares every new child with it.
  refusedId = 32;
  // Limited to this thread, so windows of other threads are untouched.
  const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseOne, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  const std::vector<ControlSpec> table = {
      {ControlKind::Edit, 31, {10, 10, 30, 21}, L"made"},
      {ControlKind::Edit, 32, {50, 10, 30, 21}, L"refused"},
      {ControlKind::Edit, 33, {90, 10, 30, 21}, L"never tried"},
  };
  // EXPECT and not ASSERT, so that a failure still reaches the unhooking below and the hook cannot
  // disturb later tests.
  EXPECT_THROW(tarni::win::CreateControls(parent_.get(), table, Resources()), std::runtime_error);
  UnhookWindowsHookEx(hook);
  // The controls made before the refused one stay, and the parent's end removes them. Row 33 shows
  // that the making stopped at the refusal.
  EXPECT_NE(nullptr, GetDlgItem(parent_.get(), 31));
  EXPECT_EQ(nullptr, GetDlgItem(parent_.get(), 32));
  EXPECT_EQ(nullptr, GetDlgItem(parent_.get(), 33));
}

// An independent measurement for the expected widths. `selected` is declared after `dc`, so it is
// destroyed first, while the device context is still there.
int TextWidthIn(const tarni::win::Font& font, const std::wstring& text) {
  const tarni::win::WindowDC dc(nullptr);
  const tarni::win::SelectedObject selected(dc.get(), font.get());
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The height comes from the font alone, so a label without text still has one.
int FontHeight(const tarni::win::Font& font) {
  const tarni::win::WindowDC dc(nullptr);
  const tarni::win::SelectedObject selected(dc.get(), font.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  return metrics.tmHeight;
}

TEST_F(ControlTable, LabelsGrowToTheirTextAndNeverShrink) {
  const std::wstring heading = L"Установка программ GPS навигации";
  const std::vector<ControlSpec> table = {
      {ControlKind::Label, 41, {104, 12, 40, 23}, heading, 0, 1},  // designed narrower than its text
      {ControlKind::Label, 42, {6, 47, 400, 16}, L"Широта", 0, 0},  // designed wider
      {ControlKind::Label, 43, {26, 65, 0, 0}, L"Долгота", 0, 0},   // sized to its text alone
      {ControlKind::Label, 44, {26, 90, 0, 0}, L"", 0, 1},          // empty: nothing wide
  };
  tarni::win::CreateControls(parent_.get(), table, Resources());
  auto size = [&](int id) {
    const RECT r = tarni::win::ControlRect(GetDlgItem(parent_.get(), id));
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  // The space a label adds to its measured text: 3 at 96 DPI, 5 at 144 (4.5 rounded).
  const int room = Scaled(3);
  EXPECT_EQ(TextWidthIn(fonts_[1], heading) + room, size(41).cx);
  // The width grew, but the designed height of 23 was enough and stays.
  EXPECT_EQ(Scaled(23), size(41).cy);
  EXPECT_EQ(Scaled(400), size(42).cx);
  EXPECT_EQ(TextWidthIn(fonts_[0], L"Долгота") + room, size(43).cx);
  EXPECT_EQ(FontHeight(fonts_[0]), size(43).cy);
  // An empty text gets no extra room either: the width is 0, not `room`.
  EXPECT_EQ(0, size(44).cx);
  EXPECT_EQ(FontHeight(fonts_[1]), size(44).cy);
  // TextWidth reports the text alone, without the room and without regard to the designed width of
  // 400.
  EXPECT_EQ(TextWidthIn(fonts_[0], L"Широта"), tarni::win::TextWidth(GetDlgItem(parent_.get(), 42)));

  // A new text, fitted again: the label follows it.
  HWND status = GetDlgItem(parent_.get(), 43);
  tarni::win::SetWindowTextUtf8(status, "Не установлен");
  // Fitting starts from the designed place, whose width is 0 here, so the new text alone decides
  // the width.
  tarni::win::FitLabel(status, table[2].place);
  EXPECT_EQ(TextWidthIn(fonts_[0], L"Не установлен") + room, size(43).cx);
}

// A static control normally takes on the size of the bitmap it is given, which here would shrink
// it to 20 by 10. SS_CENTERIMAGE, checked in the first table test, prevents that.
TEST_F(ControlTable, APictureKeepsItsControlsSize) {
  const std::vector<ControlSpec> table = {{ControlKind::Picture, 51, {26, 300, 151, 50}, L""}};
  tarni::win::CreateControls(parent_.get(), table, Resources());
  HWND picture = GetDlgItem(parent_.get(), 51);
  const tarni::win::WindowDC screen(nullptr);
  const tarni::win::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), 20, 10));
  tarni::win::ShowBitmap(picture, bitmap.get());
  // The control holds the test's own bitmap handle, not a copy.
  EXPECT_EQ(reinterpret_cast<LRESULT>(bitmap.get()), SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  const RECT place = tarni::win::ControlRect(picture);
  EXPECT_EQ(Scaled(26), place.left);
  EXPECT_EQ(Scaled(300), place.top);
  EXPECT_EQ(Scaled(151), place.right - place.left);
  EXPECT_EQ(Scaled(50), place.bottom - place.top);
  DestroyWindow(picture);  // before the bitmap it shows
}

TEST_F(ControlTable, TextsGoInAndOutAsTheCoresUtf8) {
  const std::vector<ControlSpec> table = {{ControlKind::Edit, 61, {10, 10, 300, 21}, L""}};
  tarni::win::CreateControls(parent_.get(), table, Resources());
  HWND edit = GetDlgItem(parent_.get(), 61);
  // The last text begins with a four-byte UTF-8 sequence, which takes two UTF-16 units, so both
  // conversions must handle surrogate pairs.
  for (const char* text : {"", "Новосибирск", "C:\\Пётр\\Tarni.bin", "\xF0\x9F\x9A\x97 55°"}) {
    tarni::win::SetWindowTextUtf8(edit, text);
    EXPECT_EQ(text, tarni::win::WindowTextUtf8(edit));
  }
  // 40000 characters exceed 32767, the largest signed 16-bit length, so a short buffer or counter
  // would show as a cut text.
  const std::wstring longText(40000, L'ж');
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextW(edit, longText.c_str());
  EXPECT_EQ(longText, tarni::win::WindowText(edit));
}

// A main window of the test's own on the shared base.
class TestWindow : public tarni::win::Window {
 public:
  TestWindow() : Window(L"Test", L"Unexpected error") {}
  // Done here and not left to the base: once the base destructor runs, virtual calls no longer
  // reach the HandleMessage below.
  ~TestWindow() override { DestroyNow(); }
  using Window::CreateMainWindow;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
};

// The client size is a design length for 96 DPI. Without WS_VISIBLE the windows are made hidden,
// and `place` is left for the test to set.
tarni::win::MainWindowSpec Spec(const wchar_t* className) {
  tarni::win::MainWindowSpec description;
  description.instance = GetModuleHandleW(nullptr);
  description.className = className;
  description.caption = L"Окно";
  description.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  description.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  description.client = {300, 200};
  return description;
}

TEST(MainWindows, ClientAreaScaledAndFramePlacedOrCentred) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  struct Case {
    const wchar_t* name;
    std::optional<POINT> place;
  };
  // The second place lies 10 pixels inside the work area's bottom right corner, so the frame would
  // stick out on both sides. Each case has its own class name and so registers a class of its own.
  const Case cases[] = {
      {L"TarniTestPlaced", POINT{40, 30}},
      {L"TarniTestPushedIn", POINT{work.right - 10, work.bottom - 10}},
      {L"TarniTestCentred", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    TestWindow window;
    tarni::win::MainWindowSpec description = Spec(c.name);
    description.place = c.place;
    ASSERT_TRUE(window.CreateMainWindow(description));
    RECT client{}, frame{};
    GetClientRect(window.Handle(), &client);
    GetWindowRect(window.Handle(), &frame);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(Scaled(300), client.right);
    EXPECT_EQ(Scaled(200), client.bottom);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (!c.place) {
      // Centring goes by the whole screen, not by the work area.
      EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - width) / 2, frame.left);
      EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - height) / 2, frame.top);
    } else if (c.place->x == 40) {
      // A given place is in screen pixels and is not scaled, unlike the client size.
      EXPECT_EQ(40, frame.left);
      EXPECT_EQ(30, frame.top);
    } else {
      // The frame is moved back until it ends flush with the work area. With a right edge at 1024
      // and a frame 310 wide, the requested 1014 becomes 714.
      EXPECT_EQ(work.right - width, frame.left);
      EXPECT_EQ(work.bottom - height, frame.top);
    }
    WNDCLASSEXW registered{};
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExW(description.instance, c.name, &registered));
    // A class may give a system colour index plus one in place of a brush, so no brush has to be
    // created or freed.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), registered.hbrBackground);
    // System cursors are shared, so loading the arrow again gives the same handle.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), registered.hCursor);
  }
}

// Windows refuses to register a class name twice, so the base must cope with a class that its
// first window has already registered.
TEST(MainWindows, ASecondWindowOfTheSameClassIsMade) {
  TestWindow first, second;
  EXPECT_TRUE(first.CreateMainWindow(Spec(L"TarniTestTwice")));
  EXPECT_TRUE(second.CreateMainWindow(Spec(L"TarniTestTwice")));
  EXPECT_NE(first.Handle(), second.Handle());
}

}  // namespace
