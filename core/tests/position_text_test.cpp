// Finding a whole position in pasted text: every form owners receive, the
// exact conversion with its carries, and texts that hold no position.
#include <gtest/gtest.h>

#include <string>

#include "position_fields.h"
#include "tarni/position_text.h"

namespace tarni {
namespace {

using tarni::testing::Fields;

// The expected text joins the ten fields with spaces: degrees, minutes, seconds, hundredths and
// hemisphere of the latitude, then the same for the longitude with three-digit degrees. The
// hemisphere letters are the Cyrillic С, Ю, В and З, so a Latin C typed in a row looks right and
// fails.
struct FindCase {
  const char* text;
  const char* fields;  // "none" when the text holds no position
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FindCase. Without it a failing row would be listed by its raw bytes instead of the pasted text.
void PrintTo(const FindCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class FindPositionTest : public ::testing::TestWithParam<FindCase> {};

// Both outcomes go through one comparison: Fields gives "none" for an empty result, so a row that
// must find nothing needs no test of its own.
TEST_P(FindPositionTest, GivesTheTenFieldTexts) {
  EXPECT_EQ(Fields(FindPosition(GetParam().text)), GetParam().fields);
}

// 55° 01′ 30.50″ N, 82° 55′ 10.00″ E in the fields.
constexpr const char* kNovosibirsk = "55 01 30 50 С 082 55 10 00 В";

// Without letters the first value is the latitude, north, and the second the longitude, east. The
// seconds' fraction fills the hundredths, so 30.5, 30.50 and 30,5 all give "30 50", and a missing
// fraction gives "00". The degree sign, the ordinal º and the ring ˚ count alike, as do straight,
// curly and doubled quotes.
INSTANTIATE_TEST_SUITE_P(
    DegreesMinutesSeconds, FindPositionTest,
    ::testing::Values(FindCase{"55°01'30.50\"N 82°55'10.00\"E", kNovosibirsk},
                      FindCase{"55º01’30.5” N, 82º55’10” E", kNovosibirsk},
                      FindCase{"55°01′30.5″N 82°55′10″E", kNovosibirsk},
                      FindCase{"55°01'30.5''N; 82°55'10''E", kNovosibirsk},
                      FindCase{"55˚01'30.5\" 82˚55'10\"", kNovosibirsk},
                      FindCase{"55:01:30.5 82:55:10.0", kNovosibirsk},
                      FindCase{"55d01m30.5s 82d55m10s", kNovosibirsk},
                      FindCase{"55 гр. 01 мин. 30,5 сек. 82 гр 55 мин 10 сек", kNovosibirsk},
                      FindCase{"55 Гр 01 Мин 30.5 Сек, 82 ГР. 55 МИН. 10 СЕК.", kNovosibirsk},
                      FindCase{"55 01 30,5 82 55 10,0", kNovosibirsk},
                      FindCase{"55 01 30.5 С 82 55 10 В", kNovosibirsk},
                      // Whole seconds with marks, no fraction anywhere.
                      FindCase{"55°01'30\" N 82°55'10\" E", "55 01 30 00 С 082 55 10 00 В"},
                      // A lower-case s after the seconds is their mark, or south.
                      FindCase{"55 01 30.5 s 82 55 10 w", "55 01 30 50 Ю 082 55 10 00 З"},
                      FindCase{"55d01m30.5s S 82d55m10s W", "55 01 30 50 Ю 082 55 10 00 З"}));

// The fraction is carried down by sixties: 01.5083 minutes is 1 minute and 30.498 seconds, which
// rounds to 30.50. 55.025138 degrees is 1.50828 minutes, so 30.4968 seconds and again 30.50. A
// comma is a decimal sign in "55,025138 82,919444" but the separator in "55.025138,82.919444",
// where the numbers have points of their own.
INSTANTIATE_TEST_SUITE_P(
    DecimalMinutesAndDegrees, FindPositionTest,
    ::testing::Values(FindCase{"55 01.5083 82 55.1667", kNovosibirsk},
                      FindCase{"55°01.5083' 82°55.1667'", kNovosibirsk},
                      FindCase{"55°01,5083' N 82°55,1667' E", kNovosibirsk},
                      FindCase{"55.025138, 82.919444", kNovosibirsk},
                      FindCase{"55.025138; 82.919444", kNovosibirsk},
                      FindCase{"55.025138 82.919444", kNovosibirsk},
                      FindCase{"55,025138 82,919444", kNovosibirsk},
                      FindCase{"55.025138°, 82.919444°", kNovosibirsk},
                      FindCase{"55.025138,82.919444", kNovosibirsk}));

// A mark may stand before or after its value, and a minus counts as south or west for its own
// coordinate only: "-55°01'30.5\" 82°55'10\"" is south and still east. The typographic minus
// U+2212 works like the hyphen. The Cyrillic "в" is both east and the word "in"; taken as east in
// "Машина в 55.025138, 82.919444" it would make the latitude a longitude.
INSTANTIATE_TEST_SUITE_P(
    HemisphereMarks, FindPositionTest,
    ::testing::Values(FindCase{"N55.025138 E82.919444", kNovosibirsk},
                      FindCase{"n 55.025138 e 82.919444", kNovosibirsk},
                      FindCase{"55.025138N 82.919444E", kNovosibirsk},
                      FindCase{"55.025138N82.919444E", kNovosibirsk},
                      FindCase{"С 55.025138 В 82.919444", kNovosibirsk},
                      FindCase{"55.025138с 82.919444в", kNovosibirsk},
                      FindCase{"55.025138 с.ш. 82.919444 в.д.", kNovosibirsk},
                      FindCase{"55.025138 ю.ш., 82.919444 з.д.", "55 01 30 50 Ю 082 55 10 00 З"},
                      FindCase{"S55.025138 W82.919444", "55 01 30 50 Ю 082 55 10 00 З"},
                      FindCase{"Ю 55°01'30.5\" З 82°55'10\"", "55 01 30 50 Ю 082 55 10 00 З"},
                      FindCase{"-55.025138, -82.919444", "55 01 30 50 Ю 082 55 10 00 З"},
                      FindCase{"−33.868800 151.209300", "33 52 07 68 Ю 151 12 33 48 В"},
                      FindCase{"-55°01'30.5\" 82°55'10\"", "55 01 30 50 Ю 082 55 10 00 В"},
                      // The letters decide the order.
                      FindCase{"E 82.919444 N 55.025138", kNovosibirsk},
                      FindCase{"82.919444 в.д. 55.025138 с.ш.", kNovosibirsk},
                      FindCase{"82°55'10\"E 55°01'30.5\"N", kNovosibirsk},
                      FindCase{"W82.919444 S55.025138", "55 01 30 50 Ю 082 55 10 00 З"},
                      // A preposition before a plain pair is not a mark.
                      FindCase{"Машина в 55.025138, 82.919444 у дома", kNovosibirsk},
                      FindCase{"машина в 55.025138 с.ш. 82.919444 в.д.", kNovosibirsk}));

// The labels decide which value is which, so the longitude may come first, even on another line.
// In the contradicting row both other readings would be in range: by its letters it is 82.9 north
// and 55.0 east, by plain order the reverse. Falling back to either would give a believable wrong
// place, hence "none".
INSTANTIATE_TEST_SUITE_P(
    LabelledValues, FindPositionTest,
    ::testing::Values(FindCase{"Широта: 55.025138 Долгота: 82.919444", kNovosibirsk},
                      FindCase{"lat:55.025138 long:82.919444", kNovosibirsk},
                      FindCase{"LAT:55.025138,LON:82.919444", kNovosibirsk},
                      FindCase{"Latitude = 55°01'30.5\" N, Longitude = 82°55'10\" E", kNovosibirsk},
                      FindCase{"ДОЛГОТА: 82.919444\nширота: 55.025138", kNovosibirsk},
                      FindCase{"lat: -55.025138 lng: -82.919444", "55 01 30 50 Ю 082 55 10 00 З"},
                      // A mark that contradicts the label is not read as that label's value.
                      FindCase{"lat: 55.025138 E lon: 82.919444 N", "none"}));

// The order depends on the service, not on the key: ll is latitude first in a Google link and
// longitude first in a Yandex one. Both numbers here are below 90, so a swap would pass the range
// check and show another place. Percent codes are decoded first: %2C is the comma, %C2%B0 the
// degree sign. In the row with mlat and mlon the marker must win over the map's centre, which
// would give 55 00 00 00 and 082 54 00 00.
INSTANTIATE_TEST_SUITE_P(
    MapLinks, FindPositionTest,
    ::testing::Values(
        FindCase{"https://www.google.com/maps?q=55.025138,82.919444", kNovosibirsk},
        FindCase{"https://maps.google.com/?ll=55.025138,82.919444&z=16", kNovosibirsk},
        FindCase{"https://www.google.com/maps/@55.025138,82.919444,17z", kNovosibirsk},
        FindCase{"https://www.google.com/maps/search/?api=1&query=55.025138%2C82.919444", kNovosibirsk},
        FindCase{"https://www.google.com/maps/place/55%C2%B001'30.5%22N+82%C2%B055'10.0%22E/"
                 "@55.0251389,82.9194444,17z",
                 kNovosibirsk},
        FindCase{"https://www.google.com/maps?q=-33.8688,151.2093", "33 52 07 68 Ю 151 12 33 48 В"},
        // Yandex and 2GIS write the longitude first.
        FindCase{"https://yandex.ru/maps/?ll=82.919444%2C55.025138&z=16", kNovosibirsk},
        FindCase{"https://yandex.ru/maps/65/novosibirsk/?pt=82.919444,55.025138&z=17&l=map", kNovosibirsk},
        FindCase{"Смотри https://2gis.ru/novosibirsk?m=82.919444%2C55.025138%2F16 там", kNovosibirsk},
        FindCase{"https://2gis.ru/novosibirsk?m=82.919444,55.025138/16", kNovosibirsk},
        FindCase{"https://www.openstreetmap.org/#map=16/55.025138/82.919444", kNovosibirsk},
        FindCase{"https://www.openstreetmap.org/#map=16%2F55.025138%2F82.919444", kNovosibirsk},
        FindCase{"https://www.openstreetmap.org/?mlat=55.025138&mlon=82.919444#map=16/55.0/82.9", kNovosibirsk},
        FindCase{"geo:55.025138,82.919444", kNovosibirsk},
        FindCase{"geo:55.025138,82.919444,120;u=35", kNovosibirsk},
        FindCase{"https://yandex.ru/maps/?whatshere%5Bpoint%5D=82.919444%2C55.025138&whatshere%5Bzoom%5D=16",
                 kNovosibirsk},
        // Out of range in the link's own order: not read again the other way.
        FindCase{"https://yandex.ru/maps/?ll=10.5%2C95.5&z=16", "none"},
        FindCase{"https://2gis.ru/novosibirsk/geo/82.919444%2C55.025138", kNovosibirsk},
        // A pair under a key not known in a longitude-first link is not read
        // latitude first.
        FindCase{"https://yandex.ru/maps/?mode=search&sll=82.919444%2C55.025138", "none"}));

// Packed values hold the minutes in the last two digits before the point: 5501.5083 is 55°
// 01.5083′ and 08255.1667 is 82° 55.1667′. In the southern row 12.5558 minutes leave 0.5558 × 60 =
// 33.348 seconds, hence "33 35". In "N55.01.30,5" points part degrees, minutes and seconds, and
// the comma starts the fraction. Without letters 5501.5083 is just a number.
INSTANTIATE_TEST_SUITE_P(
    TrackerSentences, FindPositionTest,
    ::testing::Values(
        FindCase{"$GPRMC,123519,A,5501.5083,N,08255.1667,E,022.4,084.4,230394,003.1,W*6B", kNovosibirsk},
        FindCase{"$GNRMC,123519.00,A,5501.5083,N,08255.1667,E,0.0,,230394,,,A*6F", kNovosibirsk},
        FindCase{"GPGGA,123519,5501.5083,N,08255.1667,E,1,08,0.9,545.4,M,46.9,M,,*46", kNovosibirsk},
        FindCase{"Tracker: $GPRMC,081836,A,3352.1280,S,15112.5558,W,000.0,360.0,130998,011.3,E*76",
                 "33 52 07 68 Ю 151 12 33 35 З"},
        FindCase{"$GPRMC,123519,V,,,,,,,230394,,,N*6A", "none"},
        FindCase{"N5501.5083 E08255.1667", kNovosibirsk},
        FindCase{"5501.5083N 08255.1667E", kNovosibirsk},
        FindCase{"N55.01.30,5 E82.55.10,0", kNovosibirsk},
        FindCase{"S55.01.30,5 W082.55.10", "55 01 30 50 Ю 082 55 10 00 З"},
        // Packed forms count only with their letters.
        FindCase{"5501.5083 08255.1667", "none"}));

// Rounding is to the nearest hundredth of a second, halves up, and happens before the split into
// fields: 10.005 gives 10.01, and 82°59'59.995" becomes 83 00 00 00, never a field of 60.
// 0.0000138888 degree × 360000 is 4.99997 hundredths, so 5. Rows with twenty decimals have more
// digits than a double keeps. The range applies to the rounded value, so the largest results are
// 89 59 59 99 and 179 59 59 99.
INSTANTIATE_TEST_SUITE_P(
    Conversion, FindPositionTest,
    ::testing::Values(
        // 59.995″ gives the next minute, and on into the degree.
        FindCase{"55°01'59.995\"N 82°59'59.995\"E", "55 02 00 00 С 083 00 00 00 В"},
        FindCase{"55°59'59.999\"N 9°59'59.995\"E", "56 00 00 00 С 010 00 00 00 В"},
        FindCase{"55°01'30.504\"N 82°55'10.005\"E", "55 01 30 50 С 082 55 10 01 В"},
        FindCase{"55 59.99999 N 82 0.00001 E", "56 00 00 00 С 082 00 00 00 В"},
        // A hundredth of a second is 1/360000 degree: half of one lies
        // between 0.0000013888 and 0.0000013889.
        FindCase{"55.99999999999999999999, 0.00000138888888888889", "56 00 00 00 С 000 00 00 01 В"},
        FindCase{"0.0000013888, 0.0000013889", "00 00 00 00 С 000 00 00 01 В"},
        FindCase{"0.0000138888, 0.0000416667", "00 00 00 05 С 000 00 00 15 В"},
        FindCase{"89°59'59.994\"N 179°59'59.994\"W", "89 59 59 99 С 179 59 59 99 З"},
        FindCase{"5°1'2.3\"N 6°7'8\"E", "05 01 02 30 С 006 07 08 00 В"},
        // Rounded degrees that the fields cannot hold.
        FindCase{"89°59'59.995\"N 10°00'00\"E", "none"},
        FindCase{"10°00'00\"N 179°59'59.995\"E", "none"},
        FindCase{"90.000, 82.919444", "none"},
        FindCase{"-90.0000 S 82.919444 E", "none"}));

// Other numbers must neither join a coordinate nor stop the search: the date and time, the phone
// number, the balance of 150.00, the battery's percentage. The full stop after 82.919444 ends the
// sentence, not the number. Of two positions the first is taken.
INSTANTIATE_TEST_SUITE_P(
    TextAround, FindPositionTest,
    ::testing::Values(
        FindCase{"Тревога! Автомобиль: 55.025138, 82.919444. Скорость 0 км/ч", kNovosibirsk},
        FindCase{"12.05.2023 14:30 ALARM 55°01'30.5\"N 82°55'10\"E bat 87%", kNovosibirsk},
        FindCase{"55.025138 82.919444 или 55.7558 37.6173", kNovosibirsk},
        FindCase{"+7 913 123-45-67: lat:55.025138 lon:82.919444", kNovosibirsk},
        FindCase{"Баланс 150.00 руб. N 55 01 30.5 E 82 55 10", kNovosibirsk}));

INSTANTIATE_TEST_SUITE_P(
    NoPosition, FindPositionTest,
    ::testing::Values(FindCase{"", "none"}, FindCase{"Привет, как дела?", "none"},
                      // Plain whole numbers, dates, times, phone numbers.
                      FindCase{"55 82", "none"}, FindCase{"55, 82", "none"}, FindCase{"55 01 30 82 55 10", "none"},
                      FindCase{"12.05.2023 14:30", "none"}, FindCase{"14:30:15 15:20:10", "none"},
                      FindCase{"12.05 14.30", "none"}, FindCase{"+7 913 123 45 67", "none"},
                      FindCase{"8 (913) 123-45-67", "none"}, FindCase{"Итого 1.5 2.3", "none"},
                      // A lone coordinate.
                      FindCase{"55.025138", "none"}, FindCase{"N 55°01'30.5\"", "none"},
                      FindCase{"55.025138 N 82.919444 N", "none"},
                      // Out of range where written.
                      FindCase{"91.5 N 10.5 E", "none"}, FindCase{"55.025138, 180.000001", "none"},
                      FindCase{"55°60'00\"N 82°00'00\"E", "none"}, FindCase{"55°01'60\"N 82°00'00\"E", "none"},
                      FindCase{"55 61 10.5 N 82 10 10 E", "none"},
                      FindCase{"1055°01'30\"N 82°55'10\"E", "none"}));

// The pair first stands after 307200 spaces and is not found. The second copy is exactly the 20
// characters it replaces, so the text stays as long as before and must still be searched from its
// start. The rows fix no exact limit, only that it lies between these two places.
TEST(FindPositionTest, AHugeTextIsSearchedOnlyAtItsStart) {
  std::string text(300 * 1024, ' ');
  text += "55.025138, 82.919444";
  EXPECT_EQ(Fields(FindPosition(text)), "none");
  text.replace(1000, 20, "55.025138, 82.919444");
  EXPECT_EQ(Fields(FindPosition(text)), kNovosibirsk);
}

// 0xFF and 0xFE never occur in UTF-8. 0xC3 opens a two-byte character but a space follows, which
// must not be swallowed with it, and the text ends in the middle of a three-byte character, where
// decoding must not run past the end.
TEST(FindPositionTest, BytesThatAreNotTextDoNotHideThePosition) {
  EXPECT_EQ(Fields(FindPosition("\xff\xfe\xc3 55.025138, 82.919444 \xe2\x82")), kNovosibirsk);
}

}  // namespace
}  // namespace tarni
