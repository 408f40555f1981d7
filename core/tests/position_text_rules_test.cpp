// The position reader's rules, one table per fault it must not make and one
// per form it reads, then shapes of real messages and links. Each fault
// table holds texts that an earlier reader filled the fields wrongly from.
#include <gtest/gtest.h>

#include <string>

#include "position_fields.h"
#include "tarni/position_text.h"

namespace tarni {
namespace {

using tarni::testing::Fields;

struct RuleCase {
  const char* text;
  const char* fields;  // "none" when the text holds no position
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class PositionRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PositionRuleTest, GivesTheRightPositionOrNone) {
  EXPECT_EQ(Fields(FindPosition(GetParam().text)), GetParam().fields);
}

// 55.030214, 82.920430 and 55° 01′ 30.50″ N, 82° 55′ 10.00″ E in the fields.
constexpr const char* kCar = "55 01 48 77 С 082 55 13 55 В";
constexpr const char* kNovosibirsk = "55 01 30 50 С 082 55 10 00 В";
constexpr const char* kSydneyWest = "33 52 07 68 Ю 151 12 33 35 З";

// --- the faults

// A date, a time, a counter or a row number right before a pair is not
// part of its first coordinate: an unmarked pair is two coordinates of the
// same shape, and the numbers of one coordinate share one separator.
INSTANTIATE_TEST_SUITE_P(
    ChatterDoesNotJoinThePosition, PositionRuleTest,
    ::testing::Values(RuleCase{"Точка 3 55.030214 82.920430", kCar},
                      RuleCase{"fix 09:41 55.030214 82.920430", kCar},
                      RuleCase{"7\t55.030214\t82.920430", kCar},
                      RuleCase{"2024/05/17 09:41:12 55.030214,082.920430", kCar},
                      RuleCase{"№ 12 55 01.5083 82 55.1667", kNovosibirsk},
                      RuleCase{"Точка 3 55.030214 N 82.920430 E", kCar},
                      RuleCase{"17.05.2024 10 55.030214; 82.920430", kCar},
                      // Three bare numbers in a row: which two are the position is not told.
                      RuleCase{"speed 12.345 55.030214 82.920430", "none"}));

// A coordinate whose whole reading is invalid (60″, or a value that rounds
// to 90° of latitude or 180° of longitude) is no coordinate: it is not read
// again without its seconds, nor from its middle.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeIsNotReadShorter, PositionRuleTest,
    ::testing::Values(RuleCase{"С 55°01'30\" В 82°55'60\"", "none"},
                      RuleCase{"55°01'30.5\" 82°60'10.5\"", "none"},
                      RuleCase{"55°01'30\" N 82°55'60\" E", "none"},
                      RuleCase{"55 01 30.5 С 82 55 60.5 В", "none"},
                      RuleCase{"89°59'59.999\"N 82°55'10\"E", "none"},
                      RuleCase{"89 59 59.9999 N 82 55 10 E", "none"},
                      RuleCase{"89 59 59.999 N 82.5 E", "none"},
                      RuleCase{"10 00 00.5 N 179 59 59.999 E", "none"},
                      // Another whole position after it is read.
                      RuleCase{"С 55°01'30\" В 82°55'60\", точнее 55°01'30.5\"N 82°55'10\"E", kNovosibirsk}));

// A hemisphere mark that contradicts the sign rejects that coordinate.
INSTANTIATE_TEST_SUITE_P(
    AMarkContradictingTheSign, PositionRuleTest,
    ::testing::Values(RuleCase{"-55.030214 N, 82.920430 E", "none"},
                      RuleCase{"55.030214 N, -82.920430 E", "none"},
                      RuleCase{"N -55.030214 E 82.920430", "none"},
                      RuleCase{"-55°01'30.5\" С 82°55'10\" В", "none"},
                      RuleCase{"55°01'30.5\" С -82°55'10\" В", "none"},
                      // A minus that agrees with its mark.
                      RuleCase{"-33.868800 S, -151.209264 W", kSydneyWest}));

// Sentences that report no fix, or whose checksum is wrong, are not
// positions.
INSTANTIATE_TEST_SUITE_P(
    SentencesWithoutAFix, PositionRuleTest,
    ::testing::Values(RuleCase{"$GPRMC,094112,V,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,N*61", "none"},
                      RuleCase{"$GPGGA,094112,5501.5083,N,08255.1667,E,0,00,99.9,,M,,M,,*46", "none"},
                      RuleCase{"$GPGLL,5501.5083,N,08255.1667,E,094112,V,N*53", "none"},
                      // Valid status, but the mode says no fix.
                      RuleCase{"$GNRMC,094112.00,A,5501.5083,N,08255.1667,E,0.0,,170524,,,N*68", "none"},
                      // A checksum that does not match: a damaged sentence.
                      RuleCase{"$GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,A*78", "none"},
                      RuleCase{"$GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170525,,,A*79", "none"},
                      RuleCase{"$GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,A*7", "none"},
                      // Rounded to 90° of latitude.
                      RuleCase{"$GPGGA,094112,8959.99995,N,08255.1667,E,1,08,0.9,545.4,M,46.9,M,,*73", "none"},
                      // The same sentences with a fix and their checksums.
                      RuleCase{"$GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,A*79", kNovosibirsk},
                      RuleCase{"$gprmc is no sentence; $GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,A*79",
                               kNovosibirsk},
                      RuleCase{"$GPGGA,094112.00,5501.5083,N,08255.1667,E,1,08,0.96,150.1,M,-5.2,M,,*48",
                               kNovosibirsk}));

// Links that hide the position in a parameter, and data written longitude
// first.
INSTANTIATE_TEST_SUITE_P(
    LinksHideThePositionInAParameter, PositionRuleTest,
    ::testing::Values(
        RuleCase{"geo:0,0?q=55.030214,82.920430(Машина)", kCar},
        RuleCase{"geo:0,0?q=55.030214%2C82.920430%28%D0%9C%D0%B0%D1%88%D0%B8%D0%BD%D0%B0%29", kCar},
        RuleCase{"geo:55.1,82.1?z=12&q=55.030214,82.920430", kCar},
        RuleCase{"geo:0,0?q=Новосибирск, Красный проспект", "none"},
        RuleCase{"<Point><coordinates>82.920430,55.030214,0</coordinates></Point>", kCar},
        RuleCase{"<coordinates>\n  82.920430,55.030214,150 82.93,55.04,150\n</coordinates>", kCar},
        RuleCase{"{\"type\":\"Point\",\"coordinates\":[82.920430,55.030214]}", kCar},
        RuleCase{"\"coordinates\": [ [ [82.920430, 55.030214], [82.93, 55.04] ] ]", kCar},
        // A value that cannot be read is not read latitude first either.
        RuleCase{"\"coordinates\": [82.920430, 55.030214.5]", "none"},
        RuleCase{"<gx:coord>82.920430 55.030214 150</gx:coord>", kCar},
        // The map's centre is not the position where the link marks a place.
        RuleCase{"https://www.google.com/maps/place/Novosibirsk/@55.0251389,82.9194444,12z/data=!3m1!4b1!4m6!3m5!1s0x0:"
                 "0x0!8m2!3d55.030214!4d82.920430",
                 kCar},
        RuleCase{"https://yandex.ru/maps/?ll=82.9%2C55.0&pt=82.920430%2C55.030214&z=16", kCar},
        RuleCase{"https://maps.google.com/maps?ll=55.0,82.9&q=55.030214,82.920430&z=16", kCar}));

// The text searched is cut at its limit; a number the cut runs through is
// not read shortened.
TEST(PositionRuleTest, ANumberCutAtTheSearchLimitIsNotRead) {
  const std::size_t limit = 256 * 1024;
  for (const std::string position : {"55.030214, 82.920430", "55.030214%2C82.920430", "55°01'30.5\" 82°55'10.25"}) {
    for (std::size_t inside = 1; inside < 5; ++inside) {
      SCOPED_TRACE(position + " cut " + std::to_string(inside) + " before its end");
      std::string text(limit - (position.size() - inside), ' ');
      text += position + " text after it";
      ASSERT_EQ(text.size(), limit + inside + 14);
      EXPECT_EQ(Fields(FindPosition(text)), "none");
    }
  }
  // A position that ends at the limit is read.
  const std::string position = "55.030214, 82.920430";
  std::string text(limit - position.size(), ' ');
  EXPECT_EQ(Fields(FindPosition(text + position + "0 more")), "none");
  EXPECT_EQ(Fields(FindPosition(text + position + " more")), kCar);
  EXPECT_EQ(Fields(FindPosition(text + position)), kCar);
}

// Underscores and the like around marked coordinates, and tracker
// shorthand written longitude first as its letters say.
INSTANTIATE_TEST_SUITE_P(
    SeparatorsAroundMarkedCoordinates, PositionRuleTest,
    ::testing::Values(RuleCase{"_N55.01.30,5_E082.55.10,0_", kNovosibirsk},
                      RuleCase{"E08255.1667_N5501.5083", kNovosibirsk},
                      RuleCase{"Pos_E08255.1667_N5501.5083_", kNovosibirsk},
                      RuleCase{"|N55.025138|E82.919444|", kNovosibirsk},
                      RuleCase{"N55.01.30,5/E082.55.10,0", kNovosibirsk},
                      RuleCase{"E08255.1667,N5501.5083", kNovosibirsk},
                      RuleCase{"_N55.01.30,5_N082.55.10,0_", "none"}));

// --- the forms

INSTANTIATE_TEST_SUITE_P(
    OneLetterLabels, PositionRuleTest,
    ::testing::Values(RuleCase{"Ш:55.030214 Д:82.920430", kCar}, RuleCase{"ш: 55.030214, д: 82.920430", kCar},
                      RuleCase{"Ш : 55.030214\nД : 82.920430", kCar}, RuleCase{"Д:82.920430 Ш:55.030214", kCar},
                      RuleCase{"Ш:55°01'30.5\" Д:82°55'10\"", kNovosibirsk},
                      RuleCase{"Ш:-33.868800 Д:-151.209264", kSydneyWest},
                      // A letter is a label only with its colon; a mark must agree with it.
                      RuleCase{"Ш:55.030214 В Д:82.920430", "none"}));

INSTANTIATE_TEST_SUITE_P(
    GllSentences, PositionRuleTest,
    ::testing::Values(RuleCase{"$GPGLL,5501.5083,N,08255.1667,E,094112.00,A,A*65", kNovosibirsk},
                      RuleCase{"$GNGLL,3352.1280,S,15112.5558,W,081836,A,A*55", kSydneyWest},
                      RuleCase{"$GPGLL,5501.5083,N,08255.1667,E*68", kNovosibirsk}));

INSTANTIATE_TEST_SUITE_P(
    DegreesSpelledOut, PositionRuleTest,
    ::testing::Values(RuleCase{"55 deg 01' 30.50\" N 82 deg 55' 10.00\" E", kNovosibirsk},
                      RuleCase{"55deg01'30.5\"N 82deg55'10\"E", kNovosibirsk},
                      RuleCase{"55 degrees 01 minutes 30.5 seconds N, 82 degrees 55 minutes 10 seconds E",
                               kNovosibirsk},
                      RuleCase{"55 градусов 01 минута 30,5 секунды, 82 градуса 55 минут 10 секунд", "none"},
                      RuleCase{"55 градусов 01 минуты 30,5 секунды, 82 градуса 55 минут 10 секунд", kNovosibirsk}));

INSTANTIATE_TEST_SUITE_P(
    HemispheresSpelledOut, PositionRuleTest,
    ::testing::Values(
        RuleCase{"55°01'30.5\" северной широты, 82°55'10\" восточной долготы", kNovosibirsk},
        RuleCase{"55.025138 северной широты 82.919444 восточной долготы", kNovosibirsk},
        RuleCase{"33°52'07.68\" южной широты 151°12'33.35\" западной долготы", kSydneyWest},
        RuleCase{"Северная широта 55.025138? No: 55.025138 северная широта, 82.919444 восточная долгота", kNovosibirsk},
        RuleCase{"55.025138 North, 82.919444 East", kNovosibirsk},
        RuleCase{"33.868800 south 151.209264 west", kSydneyWest},
        RuleCase{"55.025138 north 82.919444 north", "none"}));

INSTANTIATE_TEST_SUITE_P(
    MaritimeDegreesAndMinutes, PositionRuleTest,
    ::testing::Values(RuleCase{"55-01.508N 082-55.167E", "55 01 30 48 С 082 55 10 02 В"},
                      RuleCase{"Pos 33-52.128S 151-12.556W", "33 52 07 68 Ю 151 12 33 36 З"},
                      // Without its letters it is a range or a date.
                      RuleCase{"55-01.508 082-55.167", "none"}));

INSTANTIATE_TEST_SUITE_P(
    XmlAttributes, PositionRuleTest,
    ::testing::Values(RuleCase{"<trkpt lat=\"55.030214\" lon=\"82.920430\"><ele>150</ele></trkpt>", kCar},
                      RuleCase{"<wpt lon=\"82.920430\" lat=\"55.030214\"/>", kCar},
                      RuleCase{"<wpt lat='-33.868800' lon='-151.209264'>", kSydneyWest},
                      RuleCase{"{\"latitude\": 55.030214, \"longitude\": 82.920430}", kCar},
                      RuleCase{"<trkpt lat=\"95.030214\" lon=\"82.920430\">", "none"}));

INSTANTIATE_TEST_SUITE_P(
    RouteLinks, PositionRuleTest,
    ::testing::Values(
        RuleCase{"https://yandex.ru/maps/?rtext=55.030214%2C82.920430~55.040000%2C82.930000&rtt=auto", kCar},
        RuleCase{"https://yandex.ru/maps/65/novosibirsk/?ll=82.9%2C55.0&rtext=55.030214,82.920430~55.04,82.93&z=12",
                 kCar},
        RuleCase{"https://yandex.ru/maps/?rtext=~55.030214%2C82.920430", kCar}));

INSTANTIATE_TEST_SUITE_P(
    CentrePointLinks, PositionRuleTest,
    ::testing::Values(RuleCase{"https://www.bing.com/maps?cp=55.030214~82.920430&lvl=16", kCar},
                      RuleCase{"https://www.bing.com/maps?cp=-33.868800%7E-151.209264&lvl=11", kSydneyWest}));

INSTANTIATE_TEST_SUITE_P(
    TwoGisGeoPaths, PositionRuleTest,
    ::testing::Values(RuleCase{"https://2gis.ru/novosibirsk/geo/82.920430%2C55.030214", kCar},
                      RuleCase{"https://2gis.ru/novosibirsk/geo/82.920430,55.030214?m=82.9%2C55.0%2F16", kCar},
                      // A place's number, not a pair.
                      RuleCase{"https://2gis.ru/novosibirsk/geo/141265769823654", "none"}));

// --- shapes of real messages and links (our position in them)

INSTANTIATE_TEST_SUITE_P(
    RealMessages, PositionRuleTest,
    ::testing::Values(
        // Trackers' SMS replies.
        RuleCase{"lat:55.030214 long:82.920430 speed:0.00 T:17/05/24 09:41 bat:F signal:F imei:359710045678901", kCar},
        RuleCase{"lat: 55.030214 long: 82.920430 speed: 000.0 17/05/24 09:41 bat:F signal:F imei:359710045678901 "
                 "http://maps.google.com/maps?f=q&q=55.030214,82.920430&z=16",
                 kCar},
        RuleCase{"Lat:N55.030214,Lon:E82.920430,Course:42.20,Speed:0.0740,DateTime:24-05-17 09:41", kCar},
        RuleCase{"<DateTime:24-05-17 09:41:12> http://maps.google.com/maps?q=N55.030214,E82.920430", kCar},
        RuleCase{"LBS:359710045678901\nhttp://maps.google.com/maps?q=55.030214,82.920430\nF1 D2024/05/17T09:41:12 "
                 "B100% S38.6",
                 kCar},
        RuleCase{"Shock Alarm\nhttps://maps.google.com/maps?q=+55.030214,+82.920430", kCar},
        RuleCase{"Accurate location (GPS): ул. Ленина, Новосибирск (N55.030214,E82.920430)", kCar},
        RuleCase{"Lat:N55.01.30 Lon:E082.55.10 Spd:0km/h", "55 01 30 00 С 082 55 10 00 В"},
        RuleCase{"1705240941,+79131234567,GPRMC,144219.000,A,5501.5083,N,08255.1667,E,0.63,179.59,170524,,,A*65,F,"
                 "imei:359710045678901,123",
                 kNovosibirsk},
        RuleCase{"SOS,240517 09:41,V,16,23Km/h,61%,,82.920430", "none"},
        RuleCase{"Тревога! Датчик удара. Автомобиль: 55.030214, 82.920430. Скорость 0 км/ч, 17.05.2024 09:41", kCar},
        // Shared locations.
        RuleCase{"https://maps.google.com/maps?q=55.030214%2C82.920430&z=17&hl=ru", kCar},
        RuleCase{"Моё местоположение: https://maps.google.com/?q=55.030214,82.920430", kCar},
        RuleCase{"https://maps.apple.com/?ll=55.030214,82.920430&q=Машина&t=m", kCar},
        RuleCase{"https://maps.apple.com/?q=Машина&ll=55.030214,82.920430", kCar},
        RuleCase{"https://yandex.ru/maps/?whatshere%5Bpoint%5D=82.920430%2C55.030214&whatshere%5Bzoom%5D=17", kCar},
        RuleCase{"https://yandex.ru/maps/?text=55.030214%2C82.920430&z=17", kCar},
        RuleCase{"https://2gis.ru/novosibirsk?m=82.920430%2C55.030214%2F17", kCar},
        RuleCase{"https://www.openstreetmap.org/?mlat=55.030214&mlon=82.920430#map=17/55.03021/82.92043", kCar},
        RuleCase{"https://www.google.com/maps/search/?api=1&query=55.030214%2C82.920430", kCar},
        RuleCase{"https://www.google.com/maps/dir/?api=1&destination=55.030214,82.920430", kCar},
        RuleCase{"https://maps.google.com/maps?saddr=My+Location&daddr=55.030214,82.920430", kCar},
        RuleCase{"<Placemark><name>Машина</name><Point><coordinates>82.920430,55.030214,0</coordinates></Point>"
                 "</Placemark>",
                 kCar},
        RuleCase{"<wpt lat=\"55.030214\" lon=\"82.920430\"><time>2024-05-17T09:41:12Z</time></wpt>", kCar}));

}  // namespace
}  // namespace tarni
