// The viewer's start, its coordinate entry and the city status, through the
// real window: what a user sees after typing, Tab, Enter and clicks.
#include <string>

#include "faults/refused_control.h"
#include "viewer_fixture.h"

namespace tarni::test {
namespace {

using StartTest = ViewerTest;

// No UseShell call comes first, so this is the viewer without a map shell. The city table does not
// depend on the shell: Novosibirsk is still named for its position, and only the installed status
// differs.
TEST_F(StartTest, WithoutAShellTheWindowOpensAndEveryCityIsNotInstalled) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(TextOf(eCityName), kNoCity);
  EXPECT_EQ(TextOf(lSetuping), L"");
  EXPECT_EQ(ui::FocusedControl(window_), Item(eLatitudeDegree));
  // Entry fields start as zeros in their full width, three digits for longitude degrees and two
  // for the rest. Captions are compared exactly, so the blanks around a button's text count.
  const std::pair<int, const wchar_t*> initial[] = {
      {eLatitudeDegree, L"00"},  {eLatitudeMinute, L"00"},  {eLatitudeSecond, L"00"},
      {eLatitudeMSecond, L"00"}, {eLongitudeDegree, L"000"}, {eLongitudeMinute, L"00"},
      {eLongitudeSecond, L"00"}, {eLongitudeMSecond, L"00"}, {eLatVect, L"С"},
      {eLongVect, L"В"},         {bbFind, L"  ДубльГис  "}, {bbClose, L"   Выход   "},
      {bbFindGoogle, L"GoogleEarth"}, {bbFindGoogleMap, L"GoogleMaps"}, {cbLabelIs, L"М"}};
  for (const auto& [id, text] : initial) EXPECT_EQ(TextOf(id), text) << "control " << id;
  EXPECT_EQ(ui::CheckState(Item(cbLabelIs)), BST_UNCHECKED);
  // Minimise, but neither resize nor maximise.
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  for (int id : {eLatVect, eLongVect, eCityName, mInfo}) {
    EXPECT_TRUE(GetWindowLongPtrW(Item(id), GWL_STYLE) & ES_READONLY) << "control " << id << " is editable";
  }
  // An edit control reports at least one line, so the starting 0 can never pass for an answer. If
  // the window hangs or the two seconds run out, the check below fails instead of blocking the
  // test.
  DWORD_PTR lines = 0;
  SendMessageTimeoutW(Item(mInfo), EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &lines);
  EXPECT_EQ(lines, 11u);
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  ExpectNoMessage();
}

TEST_F(StartTest, WithAShellTheBasesAreReadOnceAndEveryObjectIsReleased) {
  UseShell({.bases = {kOmsk, kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(TextOf(eCityName), kNoCity);
  EXPECT_EQ(TextOf(lSetuping), L"");
  // The whole conversation, in order: three calls to reach the enumerator, five for each base (the
  // enumerator step and four reads of the entry), and a last step that returns nothing with
  // S_FALSE. Two bases make 3 + 2 * 5 + 1 = 14 calls. Comparing the full list makes a second pass
  // or an extra read fail the test.
  const std::vector<std::wstring> expected = {
      L"create ->app",
      L"app.3 ->list",
      L"list.1 ->enumerator",
      L"enumerator.1 ->\"Омск\" S_OK",
      L"entry.1 ->\"Омск\"",
      L"entry.2 ->1000",
      L"entry.3 ->\"detail1 Омск\"",
      L"entry.4 ->\"detail2 Омск\"",
      L"enumerator.1 ->\"Новосибирск\" S_OK",
      L"entry.1 ->\"Новосибирск\"",
      L"entry.2 ->1001",
      L"entry.3 ->\"detail1 Новосибирск\"",
      L"entry.4 ->\"detail2 Новосибирск\"",
      L"enumerator.1 ->none S_FALSE",
  };
  EXPECT_EQ(ShellCalls(), expected);
  // Checked while the viewer is still running, so the objects must be released once the list is
  // read and not merely when the process ends.
  EXPECT_EQ(ShellLive(), 0);
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
  // The wrong colour is ruled out as well, so a label that still has pixels of its other state
  // does not pass.
  EXPECT_FALSE(ui::ShowsColour(Item(lSetuping), kRed));
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  EXPECT_FALSE(ui::ShowsColour(Item(lSetuping), kBlue));
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kOutsidePoint, kNoCity));
  EXPECT_TRUE(WaitStatus(L"", std::nullopt));
  // Reading the status never reaches the shell again.
  EXPECT_EQ(ShellCalls().size(), expected.size());
}

// Nothing is clicked before the key is sent, so the test depends on the focus the window sets at
// start. The text stays "7" while the field is being edited and is padded to "07" only when Tab
// leaves it.
TEST_F(StartTest, TypingRightAfterStartGoesIntoTheFirstField) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ui::TypeKeys(L"7");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeDegree) == L"7"; }, 5000))
      << "eLatitudeDegree shows \"" << Narrow(TextOf(eLatitudeDegree)) << "\"";
  ui::PressKey(VK_TAB);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeDegree) == L"07"; }, 5000));
}

TEST_F(StartTest, TheCloseButtonEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ui::Click(Item(bbClose)));
  EXPECT_EQ(viewer_.WaitForExit(5000), 0u);
}

TEST_F(StartTest, AWindowThatCannotBeMadeEndsTheProgramWithTheErrorBox) {
  // The hook has to be in place and the variable set before Launch, because a process receives its
  // environment when it is created. The object lives to the end of the test, so the hook covers
  // the viewer's whole run.
  const RefusedControl refused(ui::WindowsPath(TARNI_REFUSE_CONTROL_DLL));
  ASSERT_TRUE(refused) << "the hook could not be set, error " << GetLastError();
  AddEnvironment(L"TARNI_REFUSE_CONTROL", std::to_wstring(bbFind));
  ASSERT_NO_FATAL_FAILURE(Launch());

  const ui::MessageBoxInfo box = ui::WaitForMessageBox(viewer_.id(), 20000);
  ASSERT_TRUE(box) << "no error box";
  // Only the beginning of the text is fixed here; whatever follows it is left open and printed on
  // failure.
  EXPECT_EQ(0u, box.text.rfind(L"Не удалось создать окно программы.", 0)) << Narrow(box.text);
  EXPECT_EQ(box.caption, kTitle);
  EXPECT_EQ(ui::Icon::kError, box.icon);
  // No half-made window is ever shown.
  for (HWND window : ui::TopLevelWindows(viewer_.id()))
    EXPECT_FALSE(IsWindowVisible(window) && ui::ClassName(window) == kWindowClass);
  ASSERT_TRUE(ui::CloseMessageBox(box));
  const auto code = viewer_.WaitForExit(10000);
  ASSERT_TRUE(code) << "the program did not end";
  // Exit code 1 tells this end apart from the 0 that the close button gives.
  EXPECT_EQ(1u, *code);
}

// Field normalisation when the field is left with Tab.
struct NormaliseCase {
  int field;
  const wchar_t* typed;
  const wchar_t* shown;
};

using EntryTest = ViewerTest;

TEST_F(EntryTest, LeavingAFieldNormalisesItsText) {
  // A number is first limited to the field's largest value and then padded with zeros to its
  // width. The limits themselves are out of range: 90 becomes 89 and 180 becomes 179, while 5 in
  // longitude degrees becomes 005. Hundredths of a second run to 99, not 59, and a leading plus
  // sign is accepted and dropped.
  const NormaliseCase cases[] = {
      {eLatitudeDegree, L"9", L"09"},    {eLatitudeDegree, L"10", L"10"},
      {eLatitudeDegree, L"90", L"89"},   {eLatitudeDegree, L"99", L"89"},
      {eLongitudeDegree, L"5", L"005"},  {eLongitudeDegree, L"10", L"010"},
      {eLongitudeDegree, L"99", L"099"}, {eLongitudeDegree, L"100", L"100"},
      {eLongitudeDegree, L"180", L"179"}, {eLongitudeDegree, L"999", L"179"},
      {eLatitudeMinute, L"59", L"59"},   {eLatitudeMinute, L"60", L"59"},
      {eLongitudeSecond, L"7", L"07"},   {eLatitudeMSecond, L"99", L"99"},
      {eLongitudeMSecond, L"0", L"00"},  {eLatitudeSecond, L"+7", L"07"},
      {eLatitudeSecond, L"07", L"07"},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(c.field, c.typed));
    EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(c.field) == c.shown; }, 5000))
        << "field " << c.field << " typed \"" << Narrow(c.typed) << "\" shows \"" << Narrow(TextOf(c.field))
        << "\", expected \"" << Narrow(c.shown) << "\"";
  }
  ExpectNoMessage(200);
}

TEST_F(EntryTest, TabVisitsTheFieldsAndTheCheckBoxInOrder) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The ninth Tab returns to the first field, which closes the circle: the buttons and the
  // read-only fields are not Tab stops.
  const int order[] = {eLatitudeMinute, eLatitudeSecond, eLatitudeMSecond, eLongitudeDegree, eLongitudeMinute,
                       eLongitudeSecond, eLongitudeMSecond, cbLabelIs, eLatitudeDegree};
  ASSERT_TRUE(ui::WaitForFocus(Item(eLatitudeDegree), 5000));
  for (int id : order) {
    ui::PressKey(VK_TAB);
    EXPECT_TRUE(ui::WaitForFocus(Item(id), 5000)) << "Tab did not reach control " << id;
  }
}

TEST_F(EntryTest, EnterMovesThroughTheEntryOrderWhateverTheShiftState) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Step {
    int from;
    unsigned modifiers;
    const wchar_t* typed;
    const wchar_t* shown;
    int to;
  };
  // Each step starts in the field the previous one moved to. The order is that of Tab except at
  // the end, where Enter skips the check box and goes from the last longitude field straight back
  // to latitude degrees. Enter also normalises: 61 minutes becomes 59 even with Shift held.
  const Step steps[] = {
      {eLatitudeDegree, ui::kNone, L"5", L"05", eLatitudeMinute},
      {eLatitudeMinute, ui::kShift, L"61", L"59", eLatitudeSecond},
      {eLatitudeSecond, ui::kControl, L"3", L"03", eLatitudeMSecond},
      {eLatitudeMSecond, ui::kNone, L"50", L"50", eLongitudeDegree},
      {eLongitudeDegree, ui::kNone, L"82", L"082", eLongitudeMinute},
      {eLongitudeMinute, ui::kAlt, L"55", L"55", eLongitudeSecond},
      {eLongitudeSecond, ui::kNone, L"10", L"10", eLongitudeMSecond},
      {eLongitudeMSecond, ui::kNone, L"0", L"00", eLatitudeDegree},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(ui::TypeInto(Item(s.from), s.typed)) << "field " << s.from;
    ui::PressKey(VK_RETURN, s.modifiers);
    EXPECT_TRUE(ui::WaitForFocus(Item(s.to), 5000)) << "Enter in " << s.from << " did not move to " << s.to;
    // Read without waiting, unlike the Tab tests: once the focus has arrived in the next field,
    // the text left behind must already be normalised.
    EXPECT_EQ(TextOf(s.from), s.shown) << "field " << s.from;
  }
  ExpectNoMessage(200);
}

// The error path: the message, the reset text, the focus kept in the field
// with its whole text selected, and the city left alone.
struct ErrorCase {
  int field;
  const wchar_t* typed;
  WORD key;
  const wchar_t* reset;
};

TEST_F(EntryTest, ATextThatIsNotANumberTakesTheErrorPathOnExitAndOnEnter) {
  // Both ways out of a field are covered, for empty, non-numeric and partly numeric text. The
  // reset value is zero in the field's own width, so longitude degrees return to 000 and the
  // others to 00.
  const ErrorCase cases[] = {
      {eLatitudeMinute, L"", VK_TAB, L"00"},
      {eLatitudeSecond, L"ab", VK_TAB, L"00"},
      {eLongitudeDegree, L"", VK_RETURN, L"000"},
      {eLongitudeDegree, L"1a", VK_RETURN, L"000"},
      {eLongitudeMSecond, L"ab", VK_RETURN, L"00"},
      // Negative entries take the error path at once.
      {eLatitudeDegree, L"-5", VK_TAB, L"00"},
      {eLongitudeDegree, L"-5", VK_RETURN, L"000"},
  };
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " typed \"" << Narrow(c.typed) << "\"");
    // Put the city back first: an earlier case reset a field of it.
    ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
    ASSERT_TRUE(ui::TypeInto(Item(c.field), c.typed));
    ui::PressKey(c.key);
    const auto box = TakeMessage();
    EXPECT_EQ(box.text, kEnterNumber);
    EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(c.field) == c.reset; }, 5000))
        << "shows \"" << Narrow(TextOf(c.field)) << "\"";
    EXPECT_TRUE(ui::WaitForFocus(Item(c.field), 5000)) << "the focus left the field";
    const DWORD length = static_cast<DWORD>(std::wstring(c.reset).size());
    // The selection runs from 0 to the length of the reset text, for example 0 to 3 for "000", so
    // the next key typed replaces all of it.
    EXPECT_EQ(ui::Selection(Item(c.field)), (std::pair<DWORD, DWORD>{0, length}));
    // The reset must not refresh the status. With latitude degrees back at 00 the fields no longer
    // describe Novosibirsk, yet its name and installed state stay as they were.
    EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
    EXPECT_EQ(TextOf(lSetuping), kInstalled);
    ExpectNoMessage(200);
  }
}

using StatusTest = ViewerTest;

TEST_F(StatusTest, HemisphereClicksToggleTheLetterAndRefreshTheCity) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));
  // The letter gives the sign of the coordinate for the status, so turning east into west moves
  // the point out of the city and clears both labels. A second click has to bring back the letter
  // and the city.
  ASSERT_TRUE(ui::Click(Item(eLongVect)));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLongVect) == L"З"; }, 5000));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNoCity; }, 5000));
  EXPECT_TRUE(WaitStatus(L"", std::nullopt));
  ASSERT_TRUE(ui::Click(Item(eLongVect)));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLongVect) == L"В"; }, 5000));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNovosibirsk; }, 5000));
  ASSERT_TRUE(ui::Click(Item(eLatVect)));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"Ю"; }, 5000));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNoCity; }, 5000));
  ExpectNoMessage(200);
}

// Bounds are exclusive: 46° 14′ 57.32″ lies below Astrakhan's lower latitude
// bound, 57.33″ inside.
TEST_F(StatusTest, CitiesAreRecognisedUpToTheirExclusiveBounds) {
  struct CityCase {
    Position position;
    const wchar_t* city;
  };
  // The last part of each coordinate is hundredths of a second, so the first two rows differ by
  // 0.01″, the smallest step the fields can express: about 46.249256° against 46.249258°. The last
  // row is a point that belongs to no city in the table.
  const CityCase cases[] = {
      {{{L"46", L"14", L"57", L"32"}, {L"048", L"02", L"00", L"00"}}, kNoCity},
      {{{L"46", L"14", L"57", L"33"}, {L"048", L"02", L"00", L"00"}}, L"Астрахань"},
      {{{L"46", L"28", L"00", L"00"}, {L"030", L"44", L"00", L"00"}}, L"Одесса"},
      {{{L"56", L"50", L"00", L"00"}, {L"060", L"36", L"00", L"00"}}, L"Екатеринбург"},
      {{{L"55", L"45", L"00", L"00"}, {L"037", L"37", L"00", L"00"}}, kNoCity},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  // EnterPosition is given the expected city and does the checking. No shell is set up, as
  // recognising a city needs no installed base.
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(EnterPosition(c.position, c.city));
}

}  // namespace
}  // namespace tarni::test
