// Field normalisation, hemisphere letters and the coordinate value.
#include "tarni/coordinates.h"

#include <gtest/gtest.h>

#include "field_names.h"

namespace tarni {
namespace {

// Checks the entry-field rules and the value they give: the text a field holds after it is left,
// the order Enter walks through, the hemisphere letters, and the conversion of eight texts and two
// letters into degrees. The field cases run as one parameterised test, a row to a case, while the
// later tests build an EntryTexts, through Entry or EntryTexts::Initial, and hand it to
// SignedCoordinate or CoordinateMagnitudes. Both conversions return something testable as false
// when no value can be formed, so the tests assert on the result before reading through it.
struct NormaliseCase {
  Field field;
  const char* typed;
  bool ok;
  // Expected in failing rows too: a refused text still leaves the field with zeros of its usual
  // width, such as "000" for longitude degrees.
  const char* text;
};

class NormaliseFieldTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseFieldTest, GivesTheTextAfterLeavingTheField) {
  const NormaliseCase& c = GetParam();
  const Normalised n = NormaliseField(c.field, c.typed);
  // Each message carries the field's name and the typed text, because the generated case names do
  // not tell which row failed.
  EXPECT_EQ(n.ok, c.ok) << tarni::testing::FieldName(c.field) << " \"" << c.typed << "\"";
  EXPECT_EQ(n.text, c.text) << tarni::testing::FieldName(c.field) << " \"" << c.typed << "\"";
}

// The rows fix three outcomes. A value over the limit becomes the limit, so "90" degrees of
// latitude gives "89". A value with fewer digits than the field's width is rewritten with leading
// zeros, so " 7" gives "07" and "+12" in longitude degrees gives "012". Anything else stays as
// typed, sign and blanks included, so " 12" minutes stays " 12".
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseFieldTest,
    ::testing::Values(
        // limits and leading zeros
        NormaliseCase{Field::LatitudeDegree, "9", true, "09"},
        NormaliseCase{Field::LatitudeDegree, "10", true, "10"},
        NormaliseCase{Field::LatitudeDegree, "89", true, "89"},
        NormaliseCase{Field::LatitudeDegree, "90", true, "89"},
        NormaliseCase{Field::LatitudeDegree, "99", true, "89"},
        NormaliseCase{Field::LongitudeDegree, "5", true, "005"},
        NormaliseCase{Field::LongitudeDegree, "10", true, "010"},
        NormaliseCase{Field::LongitudeDegree, "99", true, "099"},
        NormaliseCase{Field::LongitudeDegree, "100", true, "100"},
        NormaliseCase{Field::LongitudeDegree, "179", true, "179"},
        NormaliseCase{Field::LongitudeDegree, "180", true, "179"},
        NormaliseCase{Field::LongitudeDegree, "999", true, "179"},
        NormaliseCase{Field::LongitudeDegree, "0", true, "000"},
        NormaliseCase{Field::LatitudeMinute, "59", true, "59"},
        NormaliseCase{Field::LatitudeMinute, "60", true, "59"},
        NormaliseCase{Field::LongitudeMinute, "75", true, "59"},
        NormaliseCase{Field::LatitudeSecond, "60", true, "59"},
        NormaliseCase{Field::LongitudeSecond, "7", true, "07"},
        NormaliseCase{Field::LatitudeMSecond, "99", true, "99"},
        NormaliseCase{Field::LongitudeMSecond, "0", true, "00"},
        NormaliseCase{Field::LongitudeMSecond, "5", true, "05"},
        // text kept as typed where no step applies
        NormaliseCase{Field::LatitudeSecond, "+7", true, "07"},
        NormaliseCase{Field::LatitudeSecond, "07", true, "07"},
        NormaliseCase{Field::LatitudeSecond, " 7", true, "07"},
        NormaliseCase{Field::LatitudeMinute, " 12", true, " 12"},
        NormaliseCase{Field::LatitudeMinute, "+12", true, "+12"},
        NormaliseCase{Field::LongitudeDegree, "+12", true, "012"},
        NormaliseCase{Field::LongitudeDegree, "0123", true, "0123"},
        // text written by the program may exceed the typing limit
        NormaliseCase{Field::LatitudeMSecond, "12345", true, "12345"},
        // error path: the field's text after an error
        NormaliseCase{Field::LatitudeDegree, "", false, "00"},
        NormaliseCase{Field::LatitudeMinute, "ab", false, "00"},
        NormaliseCase{Field::LatitudeMSecond, " ", false, "00"},
        NormaliseCase{Field::LatitudeSecond, "+", false, "00"},
        NormaliseCase{Field::LongitudeMSecond, "1.", false, "00"},
        NormaliseCase{Field::LongitudeSecond, "5 ", false, "00"},
        NormaliseCase{Field::LongitudeDegree, "", false, "000"},
        NormaliseCase{Field::LongitudeDegree, "1a", false, "000"},
        // a minus sign takes the error path at once
        NormaliseCase{Field::LatitudeDegree, "-5", false, "00"},
        NormaliseCase{Field::LongitudeDegree, "-5", false, "000"},
        NormaliseCase{Field::LongitudeMinute, "-", false, "00"}));

TEST(EnterOrder, RunsThroughLatitudeThenLongitudeAndBack) {
  const Field order[] = {Field::LatitudeDegree,  Field::LatitudeMinute,  Field::LatitudeSecond,
                         Field::LatitudeMSecond, Field::LongitudeDegree, Field::LongitudeMinute,
                         Field::LongitudeSecond, Field::LongitudeMSecond};
  // The remainder closes the ring: for i = 7 the expected successor is order[0], so Enter on the
  // longitude hundredths leads back to the latitude degrees.
  for (int i = 0; i < kFieldCount; ++i)
    EXPECT_EQ(RuleOf(order[i]).nextOnEnter, order[(i + 1) % kFieldCount]) << tarni::testing::FieldName(order[i]);
}

TEST(HemisphereLetters, ToggleBetweenTheirTwoLettersAndLeaveOtherTextAlone) {
  // These literals are Cyrillic. Retyping one as its Latin twin changes the test, since Latin "C"
  // comes back unchanged.
  EXPECT_EQ(ToggleLatitudeLetter("С"), "Ю");
  EXPECT_EQ(ToggleLatitudeLetter("Ю"), "С");
  EXPECT_EQ(ToggleLongitudeLetter("В"), "З");
  EXPECT_EQ(ToggleLongitudeLetter("З"), "В");
  EXPECT_EQ(ToggleLongitudeLetter(ToggleLongitudeLetter("В")), "В");
  // Latin look-alikes and the other row's letters are not toggled.
  EXPECT_EQ(ToggleLatitudeLetter("C"), "C");
  EXPECT_EQ(ToggleLatitudeLetter("В"), "В");
  EXPECT_EQ(ToggleLongitudeLetter("B"), "B");
  EXPECT_EQ(ToggleLongitudeLetter(""), "");
}

// The letters come last with north and east as defaults, so a test names them just when the
// hemisphere matters.
EntryTexts Entry(const char* latD, const char* latM, const char* latS, const char* latH, const char* lonD,
                 const char* lonM, const char* lonS, const char* lonH, const char* latLetter = "С",
                 const char* lonLetter = "В") {
  EntryTexts e;
  // The four texts go in as degrees, minutes, seconds, hundredths of a second, the same order as
  // the Field values.
  e.latitude = {latD, latM, latS, latH};
  e.longitude = {lonD, lonM, lonS, lonH};
  e.latitudeLetter = latLetter;
  e.longitudeLetter = lonLetter;
  return e;
}

TEST(CoordinateValue, NovosibirskExampleIsExact) {
  // Latitude is 55 + 1/60 + 30.50/3600, the "50" being hundredths added to the 30 seconds;
  // longitude is 82 + 55/60 + 10/3600.
  const auto v = SignedCoordinate(Entry("55", "01", "30", "50", "082", "55", "10", "00"));
  ASSERT_TRUE(v);
  // The comparison is exact, without a tolerance, so regrouping the arithmetic in the conversion
  // can change the last bit and fail here.
  EXPECT_EQ(v->latitude, 55.02513888888889);
  EXPECT_EQ(v->longitude, 82.91944444444445);
}

TEST(CoordinateValue, SouthAndWestNegateExactlyForTheirLetters) {
  const auto sw = SignedCoordinate(Entry("55", "01", "30", "50", "082", "55", "10", "00", "Ю", "З"));
  ASSERT_TRUE(sw);
  EXPECT_EQ(sw->latitude, -55.02513888888889);
  EXPECT_EQ(sw->longitude, -82.91944444444445);
  // Any text other than "Ю"/"З" counts as north/east.
  const auto other = SignedCoordinate(Entry("55", "01", "30", "50", "082", "55", "10", "00", "ю", "Z"));
  ASSERT_TRUE(other);
  EXPECT_GT(other->latitude, 0);
  EXPECT_GT(other->longitude, 0);
}

TEST(CoordinateValue, MagnitudesIgnoreTheLetters) {
  // 45 minutes are 0.75 of a degree and 30 minutes 0.5, and both stay positive although the
  // letters say south and west.
  const auto m = CoordinateMagnitudes(Entry("55", "45", "00", "00", "037", "30", "00", "00", "Ю", "З"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->latitude, 55.75);
  EXPECT_EQ(m->longitude, 37.5);
}

TEST(CoordinateValue, FieldsKeptAsTypedStillConvert) {
  // A leading blank or plus sign can survive normalisation, so the conversion has to read such
  // texts as the same numbers.
  const auto v = SignedCoordinate(Entry(" 55", "+01", "30", "50", "082", "55", "10", "00"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->latitude, 55.02513888888889);
}

TEST(CoordinateValue, CannotBeFormedWhenAnyFieldIsNotANumber) {
  // "0-5" and "1e" begin with a digit: a reader that stopped at the first bad character would take
  // them as 0 and 1.
  const char* bad[] = {"", "0-5", "ab", "-", "1e"};
  for (int f = 0; f < kFieldCount; ++f) {
    for (const char* text : bad) {
      // Starting again from valid zeros for each text leaves one bad field at a time, so a failure
      // can be pinned on that field.
      EntryTexts e = EntryTexts::Initial();
      e[static_cast<Field>(f)] = text;
      EXPECT_FALSE(SignedCoordinate(e)) << tarni::testing::FieldName(static_cast<Field>(f)) << " \"" << text << "\"";
      EXPECT_FALSE(CoordinateMagnitudes(e)) << tarni::testing::FieldName(static_cast<Field>(f));
    }
  }
}

TEST(CoordinateValue, InitialFieldsAreZeroNorthEast) {
  const EntryTexts e = EntryTexts::Initial();
  EXPECT_EQ(e[Field::LongitudeDegree], "000");
  EXPECT_EQ(e[Field::LatitudeMSecond], "00");
  EXPECT_EQ(e.latitudeLetter, "С");
  EXPECT_EQ(e.longitudeLetter, "В");
  const auto v = SignedCoordinate(e);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->latitude, 0);
  EXPECT_EQ(v->longitude, 0);
}

}  // namespace
}  // namespace tarni
