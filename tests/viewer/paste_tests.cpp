// Pasting a whole position into the viewer's real window, and undoing it:
// the ten fields, the city and the base status as the user sees them.
#include "viewer_fixture.h"

namespace tarni::test {
namespace {

constexpr int kEntryFields[] = {eLatitudeDegree,  eLatitudeMinute,  eLatitudeSecond,  eLatitudeMSecond,
                                eLongitudeDegree, eLongitudeMinute, eLongitudeSecond, eLongitudeMSecond,
                                eLatVect,         eLongVect};

enum class Way { CtrlV, ShiftInsert, PasteMessage };

class PasteTest : public ViewerTest {
 protected:
  // The ten texts, in the order of kEntryFields.
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> texts;
    for (int id : kEntryFields) texts.push_back(TextOf(id));
    return texts;
  }
  // The south and west flags become the letters shown in the last two fields, so the result can be
  // compared element by element with what Shown() reads.
  static std::vector<std::wstring> Texts(const Position& p) {
    return {p.lat[0], p.lat[1], p.lat[2], p.lat[3], p.lon[0], p.lon[1], p.lon[2], p.lon[3],
            p.south ? L"Ю" : L"С", p.west ? L"З" : L"В"};
  }
  // Waits until the ten fields show `expected`.
  ::testing::AssertionResult ShowsFields(const std::vector<std::wstring>& expected) const {
    // On a timeout the fields are read again for the message, so it reports their state just after
    // the last poll.
    if (ui::WaitUntil([&] { return Shown() == expected; }, 10000)) return ::testing::AssertionSuccess();
    std::string shown;
    for (const std::wstring& text : Shown()) shown += " \"" + Narrow(text) + "\"";
    return ::testing::AssertionFailure() << "the fields show" << shown;
  }

  // A failed ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well.
  void Paste(int field, Way way) {
    ASSERT_TRUE(ui::Focus(Item(field)));
    switch (way) {
      case Way::CtrlV:
        ui::PressKey('V', ui::kControl);
        break;
      case Way::ShiftInsert:
        ui::PressKey(VK_INSERT, ui::kShift);
        break;
      case Way::PasteMessage: {
        DWORD_PTR ignored = 0;
        // Sent straight to the field, without any key press; the time limit keeps a hung viewer
        // from blocking the test.
        ASSERT_TRUE(SendMessageTimeoutW(Item(field), WM_PASTE, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
        break;
      }
    }
    ui::Settle(window_);
  }
};

TEST_F(PasteTest, CtrlVShiftInsertAndThePasteMessageFillTheTenFieldsAndShowTheCity) {
  struct Case {
    const char* name;
    int field;
    Way way;
    const wchar_t* clipboard;
  };
  // Six notations of one point, equal to a tenth of a second: 55.025138 gives 0.025138 * 60 =
  // 1.508 minutes, then 0.508 * 60 = 30.5 seconds, and 5501.5083 is 55 degrees 1.5083 minutes,
  // again 30.5 seconds. The map link puts longitude first, with %2C as its comma.
  const Case cases[] = {
      {"Ctrl+V", eLatitudeDegree, Way::CtrlV, L"Тревога! Автомобиль: 55°01'30.5\" с.ш., 82°55'10\" в.д. 0 км/ч"},
      {"Shift+Insert", eLongitudeSecond, Way::ShiftInsert,
       L"https://yandex.ru/maps/?pt=82.919444%2C55.025138&z=16&l=map"},
      {"WM_PASTE", eLatitudeMinute, Way::PasteMessage,
       L"$GPRMC,123519,A,5501.5083,N,08255.1667,E,000.0,360.0,230394,011.3,E*71"},
      {"Ctrl+V in a letter field", eLongVect, Way::CtrlV, L"N5501.5083 E08255.1667"},
      {"Shift+Insert in a letter field", eLatVect, Way::ShiftInsert, L"55.025138, 82.919444"},
      {"WM_PASTE in a letter field", eLongVect, Way::PasteMessage, L"Широта: 55.025138\r\nДолгота: 82.919444"},
  };
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From a southern point in no city: every field and the status change.
    ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthNovosibirsk(), kNoCity));
    // The status must be empty before the paste; otherwise the "installed" left by the previous
    // case could satisfy the check below.
    ASSERT_TRUE(WaitStatus(L"", std::nullopt));
    ASSERT_TRUE(ui::SetClipboardText(c.clipboard));
    ASSERT_NO_FATAL_FAILURE(Paste(c.field, c.way));

    EXPECT_TRUE(ShowsFields(Texts(kNovosibirskPoint)));
    EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNovosibirsk; }, 5000))
        << "eCityName shows \"" << Narrow(TextOf(eCityName)) << "\"";
    EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
    EXPECT_EQ(ui::FocusedControl(window_), Item(c.field));
    const auto length = static_cast<DWORD>(TextOf(c.field).size());
    // The field that took the paste keeps the focus with its whole text selected, from 0 to its
    // length.
    EXPECT_EQ(ui::Selection(Item(c.field)), (std::pair<DWORD, DWORD>{0, length}));
    ExpectNoMessage(200);
  }
}

TEST_F(PasteTest, TextWithoutAPositionPastesAsUsual) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));

  // Into a numeric field: the edit box's own paste, then the usual exit.
  ASSERT_TRUE(ui::SetClipboardText(L"7"));
  ASSERT_NO_FATAL_FAILURE(Paste(eLatitudeMinute, Way::CtrlV));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeMinute) == L"7"; }, 5000))
      << "shows \"" << Narrow(TextOf(eLatitudeMinute)) << "\"";
  // Leaving the field pads the single digit, so "7" turns into "07" only now.
  ui::PressKey(VK_TAB);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeMinute) == L"07"; }, 5000));

  // The field's length limit applies.
  ASSERT_TRUE(ui::SetClipboardText(L"12345 55.025138"));
  ASSERT_NO_FATAL_FAILURE(Paste(eLongitudeSecond, Way::ShiftInsert));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLongitudeSecond) == L"12"; }, 5000))
      << "shows \"" << Narrow(TextOf(eLongitudeSecond)) << "\"";

  // A letter field stays read-only.
  ASSERT_NO_FATAL_FAILURE(Paste(eLatVect, Way::CtrlV));
  ASSERT_NO_FATAL_FAILURE(Paste(eLongVect, Way::PasteMessage));
  // Only the two numeric edits above may differ from the starting point.
  Position expected = kNovosibirskPoint;
  expected.lat[1] = L"07";
  expected.lon[2] = L"12";
  EXPECT_TRUE(ShowsFields(Texts(expected)));
  EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
  ExpectNoMessage(200);
}

TEST_F(PasteTest, UndoRightAfterThePastePutsTheTenFieldsAndTheStatusBack) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  ASSERT_TRUE(WaitStatus(kNotInstalled, kRed));
  const auto kazan = Texts(kKazanPoint);

  // Both coordinates are negative, so the paste has to change the two letters as well as the
  // numbers.
  ASSERT_TRUE(ui::SetClipboardText(L"https://www.google.com/maps/@-55.025138,-82.919444,17z"));
  ASSERT_NO_FATAL_FAILURE(Paste(eLongitudeDegree, Way::CtrlV));
  Position southWest = SouthNovosibirsk();
  southWest.west = true;
  // The paste must have landed before Ctrl+Z, or the undo check could pass on fields that never
  // changed.
  ASSERT_TRUE(ShowsFields(Texts(southWest)));
  ASSERT_TRUE(WaitStatus(L"", std::nullopt));

  ui::PressKey('Z', ui::kControl);
  EXPECT_TRUE(ShowsFields(kazan));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kKazan; }, 5000));
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  // One step: a second Ctrl+Z changes nothing.
  ui::PressKey('Z', ui::kControl);
  // The fields already show Kazan, so the next check would pass at its first poll; settling first
  // gives the key time to take effect.
  ui::Settle(window_);
  EXPECT_TRUE(ShowsFields(kazan));

  // In a letter field, and by the undo message (as the edit menu sends it).
  ASSERT_TRUE(ui::SetClipboardText(L"55°01'30.5\"N 82°55'10\"E"));
  ASSERT_NO_FATAL_FAILURE(Paste(eLatVect, Way::CtrlV));
  ASSERT_TRUE(ShowsFields(Texts(kNovosibirskPoint)));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));
  DWORD_PTR undone = 0;
  ASSERT_TRUE(SendMessageTimeoutW(Item(eLatVect), WM_UNDO, 0, 0, SMTO_ABORTIFHUNG, 5000, &undone));
  // The field's reply to WM_UNDO must be nonzero, which reports that something was undone.
  EXPECT_TRUE(undone);
  EXPECT_TRUE(ShowsFields(kazan));
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  ExpectNoMessage(200);
}

// The fields' edit menu, opened from the keyboard on a read-only letter
// field: its Paste fills the ten fields, its Undo puts them back. Arrow keys
// walk every item but the separators: Undo, Cut, Copy, Paste.
TEST_F(PasteTest, TheEditMenuPastesAndUndoesInALetterField) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  ASSERT_TRUE(WaitStatus(kNotInstalled, kRed));
  ASSERT_TRUE(ui::SetClipboardText(L"geo:55.025138,82.919444"));
  // Opens the menu and picks the item reached after `downs` presses of Down; the first press
  // selects the first item.
  auto choose = [&](int downs) {
    ASSERT_TRUE(ui::Focus(Item(eLongVect)));
    // Posted, not sent, because an open menu runs its own message loop and a send could block
    // until it closes. The -1 position marks a menu asked for from the keyboard.
    PostMessageW(Item(eLongVect), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Item(eLongVect)), -1);
    ASSERT_TRUE(ui::WaitUntil(
        [&] {
          // #32768 is the system's window class for menus. The arrow keys must wait for it, or
          // they would go to the field.
          for (HWND top : ui::TopLevelWindows(viewer_.id()))
            if (ui::ClassName(top) == L"#32768") return true;
          return false;
        },
        5000))
        << "no menu";
    for (int i = 0; i < downs; ++i) ui::PressKey(VK_DOWN);
    ui::PressKey(VK_RETURN);
    ui::Settle(window_);
  };

  ASSERT_NO_FATAL_FAILURE(choose(4));
  EXPECT_TRUE(ShowsFields(Texts(kNovosibirskPoint)));
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
  // Undo is the first item, and it relies on the paste just made through the same field.
  ASSERT_NO_FATAL_FAILURE(choose(1));
  EXPECT_TRUE(ShowsFields(Texts(kKazanPoint)));
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  ExpectNoMessage(200);
}

}  // namespace
}  // namespace tarni::test
