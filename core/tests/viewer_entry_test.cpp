// Entry handling of the viewer window: leaving a field, Enter, the error path,
// the hemisphere toggles and the city status that follows every change.
#include <gtest/gtest.h>

#include "field_names.h"

#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

// These tests drive a ViewerPresenter against the in-memory window, machine and shell of
// ViewerFixture, then read the outcome from the fake view's public fields. Control runs both ways:
// the presenter writes texts, focus and messages into the view, and a focus move in the view calls
// the presenter's FieldExit for the field being left. Exit handling is therefore reached by moving
// the focus, while Enter, hemisphere clicks and the status refresh are called directly. Two
// tables, one of exits and one of city statuses, feed parameterised tests. Each test or table row
// builds its own fixture, so nothing carries over.
struct ExitCase {
  Field field;
  const char* typed;
  const char* after;
  bool error;
};

class FieldExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FieldExitTest, NormalisesOrTakesTheErrorPath) {
  const ExitCase& c = GetParam();
  ViewerFixture f;
  // Planted before the exit so the two outcomes can be told apart: an error must leave it
  // standing, and a successful exit must replace it with kNoCityText.
  f.view.cityName = "Омск";  // left alone on the error path
  // Assigned directly rather than through FocusField, so the field that had the focus at the start
  // gets no exit of its own.
  f.view.focused = c.field;
  f.view.Type(c.field, c.typed);
  // The target must differ from the field under test, because the fake view runs no exit when the
  // focus moves to the field that already has it. LatitudeDegree therefore goes to LatitudeMinute,
  // and the other fields go to LatitudeDegree.
  f.view.FocusField(Field::LatitudeDegree == c.field ? Field::LatitudeMinute : Field::LatitudeDegree);

  EXPECT_EQ(f.view.entry[c.field], c.after);
  if (c.error) {
    // Exactly one message, although the message box itself takes the focus away and so sets off a
    // further exit while the error is being handled.
    EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
    // The move had already put the focus on the other field, so this holds only if the error path
    // brings it back.
    EXPECT_EQ(f.view.focused, c.field);
    EXPECT_EQ(f.view.selectedAll, c.field);
    EXPECT_EQ(f.view.cityName, "Омск");
  } else {
    EXPECT_TRUE(f.view.messages.empty());
    EXPECT_EQ(f.view.cityName, kNoCityText);  // refreshed
  }
}

// Good input is cut to the field's maximum and padded to its width: "90" degrees of latitude
// becomes "89", "999" of longitude "179", and "5" becomes "005". A plus sign is accepted and
// dropped. Empty text, letters and a minus sign take the error path, which leaves zeros of the
// field's width; "-5" is thus an error and not a value raised to zero.
INSTANTIATE_TEST_SUITE_P(Fields, FieldExitTest,
                         ::testing::Values(ExitCase{Field::LatitudeDegree, "9", "09", false},
                                           ExitCase{Field::LatitudeDegree, "90", "89", false},
                                           ExitCase{Field::LongitudeDegree, "5", "005", false},
                                           ExitCase{Field::LongitudeDegree, "99", "099", false},
                                           ExitCase{Field::LongitudeDegree, "999", "179", false},
                                           ExitCase{Field::LatitudeMinute, "60", "59", false},
                                           ExitCase{Field::LatitudeSecond, "+7", "07", false},
                                           ExitCase{Field::LatitudeMSecond, "99", "99", false},
                                           ExitCase{Field::LatitudeMinute, "", "00", true},
                                           ExitCase{Field::LongitudeSecond, "ab", "00", true},
                                           ExitCase{Field::LongitudeDegree, "1a", "000", true},
                                           ExitCase{Field::LatitudeDegree, "-5", "00", true},
                                           ExitCase{Field::LongitudeDegree, "-5", "000", true}));

TEST(FieldEnterTest, FollowsTheEnterOrderAndRunsTheExitOfTheFieldLeft) {
  // The pairs form a ring through the eight number fields, with the last longitude field leading
  // back to the first latitude field. The hemisphere letters are not part of it.
  const std::pair<Field, Field> order[] = {
      {Field::LatitudeDegree, Field::LatitudeMinute},    {Field::LatitudeMinute, Field::LatitudeSecond},
      {Field::LatitudeSecond, Field::LatitudeMSecond},   {Field::LatitudeMSecond, Field::LongitudeDegree},
      {Field::LongitudeDegree, Field::LongitudeMinute},  {Field::LongitudeMinute, Field::LongitudeSecond},
      {Field::LongitudeSecond, Field::LongitudeMSecond}, {Field::LongitudeMSecond, Field::LatitudeDegree},
  };
  for (const auto& [from, to] : order) {
    SCOPED_TRACE(tarni::testing::FieldName(from));
    // A new fixture for each pair starts cityNameWrites at zero, which the exact count below
    // depends on.
    ViewerFixture f;
    f.view.focused = from;
    f.view.Type(from, "7");
    f.presenter.FieldEnter(from);
    EXPECT_EQ(f.view.focused, to);
    // The padding shows that the exit handling ran, since Type stores the bare "7" and FieldEnter
    // is the only call after it.
    EXPECT_EQ(f.view.entry[from], from == Field::LongitudeDegree ? "007" : "07");
    // Once by the exit of the field left, once by Enter itself.
    EXPECT_EQ(f.view.cityNameWrites, 2);
    EXPECT_TRUE(f.view.messages.empty());
  }
}

TEST(FieldEnterTest, ErrorKeepsTheFocusWithTheWholeTextSelected) {
  ViewerFixture f;
  f.view.focused = Field::LongitudeDegree;
  f.view.Type(Field::LongitudeDegree, "");
  f.presenter.FieldEnter(Field::LongitudeDegree);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_EQ(f.view.entry[Field::LongitudeDegree], "000");
  EXPECT_EQ(f.view.focused, Field::LongitudeDegree);
  EXPECT_EQ(f.view.selectedAll, Field::LongitudeDegree);
  // Neither the exit nor Enter itself may refresh after an error, so the count stays at zero
  // instead of the two writes of a good Enter.
  EXPECT_EQ(f.view.cityNameWrites, 0);
}

TEST(FieldEnterTest, NovosibirskTypedFieldByFieldShowsTheInstalledBase) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  // Several texts are typed short on purpose ("1", "82", "0"), so the position is complete only
  // when each exit has padded its field.
  const std::pair<Field, const char*> typing[] = {
      {Field::LatitudeDegree, "55"},  {Field::LatitudeMinute, "1"},   {Field::LatitudeSecond, "30"},
      {Field::LatitudeMSecond, "50"}, {Field::LongitudeDegree, "82"}, {Field::LongitudeMinute, "55"},
      {Field::LongitudeSecond, "10"}, {Field::LongitudeMSecond, "0"},
  };
  for (const auto& [field, text] : typing) {
    // Each Enter has to have moved the focus to the next row's field; the first row relies on the
    // fake view starting in LatitudeDegree. A wrong focus ends the test, as the later rows would
    // mean nothing.
    ASSERT_EQ(f.view.focused, field);
    f.view.Type(field, text);
    f.presenter.FieldEnter(field);
  }
  EXPECT_EQ(f.view.focused, Field::LatitudeDegree);
  EXPECT_EQ(f.view.entry[Field::LatitudeMinute], "01");
  EXPECT_EQ(f.view.entry[Field::LongitudeDegree], "082");
  EXPECT_EQ(f.view.entry[Field::LongitudeMSecond], "00");
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(HemisphereTest, TwoClicksGiveTheLetterBackAndEachRefreshes) {
  ViewerFixture f;
  // Fills the texts without calling the presenter, so the two name writes counted below come from
  // the two clicks alone.
  f.EnterNovosibirsk();
  f.presenter.HemisphereClick(Hemisphere::Longitude);
  EXPECT_EQ(f.view.entry.longitudeLetter, "З");
  EXPECT_EQ(f.view.cityName, kNoCityText);
  f.presenter.HemisphereClick(Hemisphere::Longitude);
  EXPECT_EQ(f.view.entry.longitudeLetter, "В");
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  EXPECT_EQ(f.view.cityNameWrites, 2);

  f.presenter.HemisphereClick(Hemisphere::Latitude);
  EXPECT_EQ(f.view.entry.latitudeLetter, "Ю");
  // A letter that is neither of the pair has no opposite, so the click must leave it as it is.
  f.view.entry.latitudeLetter = "X";
  f.presenter.HemisphereClick(Hemisphere::Latitude);
  EXPECT_EQ(f.view.entry.latitudeLetter, "X");
}

// One position with the status expected for it. There are no columns for the seconds and
// hundredths of longitude, as the test enters "00" for both. An empty colour means that none was
// ever set.
struct StatusCase {
  const char* name;
  const char* latD;
  const char* latM;
  const char* latS;
  const char* latH;
  const char* latLetter;
  const char* lonD;
  const char* lonM;
  const char* lonLetter;
  std::set<std::string> installed;
  const char* city;
  const char* caption;
  std::optional<StatusColour> colour;
};

class RefreshCityStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RefreshCityStatusTest, NamesTheCityAndSetsTheBaseStatus) {
  const StatusCase& c = GetParam();
  ViewerFixture f;
  f.shell.installed = c.installed;
  // Rows without a city expect an empty caption; starting from other text proves that the refresh
  // cleared it rather than left it alone.
  f.view.statusCaption = "previous";
  f.Enter(c.latD, c.latM, c.latS, c.latH, c.latLetter, c.lonD, c.lonM, "00", "00", c.lonLetter);
  EXPECT_EQ(f.presenter.RefreshCityStatus(), c.city);
  EXPECT_EQ(f.view.statusCaption, c.caption);
  // The fake starts with no colour, so an empty value here shows that SetStatusColour was not
  // called.
  EXPECT_EQ(f.view.statusColour, c.colour);
  EXPECT_TRUE(f.view.messages.empty());
}

const std::set<std::string> kNovosibirskOnly = {"Новосибирск"};

// Rows are paired to isolate one cause. "south" and "west" change a single letter of the
// Novosibirsk position and lose the city even though its base is installed. The two Astrakhan rows
// differ by one hundredth of a second, 57.32 against 57.33, and only the second is inside. "case
// variant" offers a lower-case name and one with a trailing space, and neither counts as the
// installed base.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshCityStatusTest,
    ::testing::Values(
        StatusCase{"start", "00", "00", "00", "00", "С", "000", "00", "В", {}, kNoCityText, "", std::nullopt},
        StatusCase{"installed", "55", "01", "30", "50", "С", "082", "55", "В", kNovosibirskOnly,
                   "Новосибирск", kInstalledText, StatusColour::Blue},
        StatusCase{"not installed",
                   "55",
                   "01",
                   "30",
                   "50",
                   "С",
                   "082",
                   "55",
                   "В",
                   {},
                   "Новосибирск",
                   kNotInstalledText,
                   StatusColour::Red},
        StatusCase{"case variant",
                   "55",
                   "01",
                   "30",
                   "50",
                   "С",
                   "082",
                   "55",
                   "В",
                   {"новосибирск", "Новосибирск "},
                   "Новосибирск",
                   kNotInstalledText,
                   StatusColour::Red},
        StatusCase{"south", "55", "01", "30", "50", "Ю", "082", "55", "В", kNovosibirskOnly, kNoCityText, "",
                   std::nullopt},
        StatusCase{"west", "55", "01", "30", "50", "С", "082", "55", "З", kNovosibirskOnly, kNoCityText, "",
                   std::nullopt},
        StatusCase{"moscow", "55", "45", "00", "00", "С", "037", "37", "В", kNovosibirskOnly, kNoCityText, "",
                   std::nullopt},
        StatusCase{"kazan",
                   "55",
                   "47",
                   "24",
                   "00",
                   "С",
                   "049",
                   "07",
                   "В",
                   {},
                   "Казань",
                   kNotInstalledText,
                   StatusColour::Red},
        StatusCase{"below astrakhan",
                   "46",
                   "14",
                   "57",
                   "32",
                   "С",
                   "048",
                   "02",
                   "В",
                   {},
                   kNoCityText,
                   "",
                   std::nullopt},
        StatusCase{"astrakhan",
                   "46",
                   "14",
                   "57",
                   "33",
                   "С",
                   "048",
                   "02",
                   "В",
                   {},
                   "Астрахань",
                   kNotInstalledText,
                   StatusColour::Red}),
    [](const auto& info) {
      std::string name = info.param.name;
      // A googletest name may not contain spaces, so "not installed" becomes "not_installed". Row
      // names must stay distinct after this replacement.
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// The table cannot show this, because its rows start without a colour. Here a blue status is set
// first and must outlive the loss of the city.
TEST(RefreshCityStatusTest, NoCityEmptiesTheCaptionAndKeepsTheColour) {
  ViewerFixture f;
  f.shell.installed = kNovosibirskOnly;
  f.EnterNovosibirsk();
  f.presenter.RefreshCityStatus();
  ASSERT_EQ(f.view.statusColour, StatusColour::Blue);
  f.view.entry.latitude.degrees = "10";
  EXPECT_EQ(f.presenter.RefreshCityStatus(), kNoCityText);
  EXPECT_EQ(f.view.statusCaption, "");
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
}

TEST(RefreshCityStatusTest, TextThatIsNotANumberGivesTheMessageAndAnEmptyCity) {
  ViewerFixture f;
  f.view.statusCaption = kInstalledText;
  f.view.statusColour = StatusColour::Blue;
  // With no field focused, the message box has nothing to take the focus from and sets off no
  // exit, so the one message expected comes from the refresh itself.
  f.view.focused = std::nullopt;
  f.view.entry.longitude.seconds = "0-5";
  // The empty result differs from kNoCityText: the position could not be read, which is not the
  // same as lying outside the known cities. Caption and colour keep their earlier values.
  EXPECT_EQ(f.presenter.RefreshCityStatus(), "");
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
}

// The message box takes the focus from the field that has it; the exit
// handling that this triggers must not show the message a second time.
TEST(ErrorPathTest, MessageBoxTakingTheFocusDoesNotRepeatTheErrorPath) {
  ViewerFixture f;
  f.view.focused = Field::LatitudeSecond;
  f.view.Type(Field::LatitudeSecond, "x");
  f.presenter.FieldEnter(Field::LatitudeSecond);
  EXPECT_EQ(f.view.messages.size(), 1u);

  // Leaving with Tab: the message box takes the focus from the next field,
  // and putting the focus back leaves that field again.
  f.view.Type(Field::LatitudeSecond, "y");
  // Relies on the focus having stayed in LatitudeSecond after the first error; otherwise this move
  // would run the exit of some other field.
  f.view.FocusField(Field::LatitudeMSecond);
  // One more than before: the extra exits of LatitudeMSecond add no message of their own.
  EXPECT_EQ(f.view.messages.size(), 2u);
  EXPECT_EQ(f.view.focused, Field::LatitudeSecond);
  EXPECT_EQ(f.view.entry[Field::LatitudeSecond], "00");
}

}  // namespace
}  // namespace tarni::viewer::testing
