// Coordinate text and the byte-exact documents.
#include "tarni/formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace tarni {
namespace {

// The position written with that longitude and latitude.
PositionTexts TextsLonLat(std::string_view longitude, std::string_view latitude) {
  // The arguments come longitude first and the structure holds latitude first, so the order is
  // swapped here. The two wrapper types keep the texts from being mixed up unnoticed.
  return {Latitude{latitude}, Longitude{longitude}};
}

// One row of the formatting table: a number, the decimal separator handed to the formatter, and
// the exact text expected.
struct FormatCase {
  double value;
  const char* separator;
  const char* text;
};

class FormatCoordinateTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCoordinateTest, WritesFifteenSignificantDigits) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatCoordinate(c.value, c.separator), c.text) << "separator \"" << c.separator << "\"";
}

// Plain notation is used from 0.0001 up to below 1E15, and the choice falls after rounding:
// 999999999999999.9 rounds to sixteen digits and so becomes "1E15". For exact halves,
// 2.384185791015625E-7 keeps its even fifteenth digit 2, while 7.152557373046875E-7 goes from 7 up
// to 8. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCoordinateTest,
    ::testing::Values(
        FormatCase{55.0 + 45.0 / 60 + 30.5 / 3600, ".", "55.7584722222222"},
        FormatCase{55.02513888888889, ".", "55.0251388888889"},
        FormatCase{-82.91944444444445, ".", "-82.9194444444445"},
        FormatCase{37.5, ".", "37.5"},
        FormatCase{60.0, ".", "60"},
        FormatCase{0.0, ".", "0"},
        FormatCase{-0.0, ".", "0"},
        FormatCase{0.01 / 3600, ".", "2.77777777777778E-6"},
        FormatCase{-0.01 / 3600, ".", "-2.77777777777778E-6"},
        FormatCase{0.0001, ".", "0.0001"},
        FormatCase{0.00012345, ".", "0.00012345"},
        FormatCase{0.00009999999999999999, ".", "0.0001"},  // rounds up into fixed notation
        FormatCase{0.00001, ".", "1E-5"},
        FormatCase{123456789012345.0, ".", "123456789012345"},
        FormatCase{1e15, ".", "1E15"},
        FormatCase{999999999999999.9, ".", "1E15"},
        FormatCase{1.5e20, ".", "1.5E20"},
        FormatCase{179.999999999999999, ".", "180"},
        // exact halves of the fifteenth digit round to even
        FormatCase{0x1p-22, ".", "2.38418579101562E-7"},        // 2.384185791015625E-7
        FormatCase{0x3p-22, ".", "7.15255737304688E-7"},        // 7.152557373046875E-7
        FormatCase{1234567890123455.0, ".", "1.23456789012346E15"},
        FormatCase{1234567890123445.0, ".", "1.23456789012344E15"},
        // the ends of the range of doubles
        FormatCase{0x0.0000000000001p-1022, ".", "4.94065645841247E-324"},
        FormatCase{-0x1.fffffffffffffp1023, ".", "-1.79769313486232E308"},
        // a comma separator becomes a full stop; any other separator stays
        FormatCase{37.5, ",", "37.5"},
        FormatCase{60.0, ",", "60"},
        FormatCase{0.01 / 3600, ",", "2.77777777777778E-6"},
        FormatCase{55.75, "·", "55·75"},
        FormatCase{-1.25, "٫", "-1٫25"}));

// The C library's "%.15G" as the oracle (glibc natively, MinGW's formatter
// under Wine), with its exponent written as the viewer writes it ("E-6",
// "E15").
std::string ByTheCLibrary(double value) {
  // Handled apart because printf writes negative zero as "-0".
  if (value == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", value);
  std::string s(text);
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;
  const bool minus = s[e + 1] == '-';
  // C writes at least two exponent digits, so the sign and the padding zeros are skipped:
  // "2.77777777777778E-06" becomes "2.77777777777778E-6". A digit is found each time, as %G uses
  // an exponent just below -4 or from the precision upwards, never zero.
  const size_t digits = s.find_first_not_of("+-0", e + 1);
  return s.substr(0, e + 1) + (minus ? "-" : "") + s.substr(digits);
}

// Doubles of every kind: any bit pattern, coordinates in hundredths of a
// second, and short binary fractions and 16-digit whole numbers whose exact
// value ends in a half of the fifteenth digit.
std::vector<double> Samples() {
  std::vector<double> values;
  // The fixed seed gives the same samples on each run, so a mismatch can be looked at again.
  std::mt19937_64 random(15);
  while (values.size() < 100000) {
    // Copying the bits reaches the whole range of doubles, tiny denormals included, which
    // arithmetic on random numbers would hardly do.
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaN are dropped without being counted, so the loop still ends with 100000
    // usable values.
    if (std::isfinite(value)) values.push_back(value);
  }
  for (int i = 0; i < 50000; ++i) {
    // A degree has 360000 hundredths of a second, so this covers 0 up to just under 180 degrees.
    const auto hundredths = static_cast<std::int64_t>(random() % (180LL * 360000));
    values.push_back(static_cast<double>(hundredths) / 360000);
    // The same angle, negated and summed from its parts, which may differ from the direct quotient
    // in the last bit. For 19809050 the parts are 55 degrees, 1 minute and 3050 hundredths, that
    // is 30.50 seconds.
    values.push_back(-(static_cast<double>(hundredths / 360000) + static_cast<double>(hundredths % 360000 / 6000) / 60 +
                       static_cast<double>(hundredths % 6000) / 100 / 3600));
  }
  // An odd number over a power of two is held exactly, and its decimal form ends in 5, which
  // yields true halves at the fifteenth digit for some of the pairs.
  for (int odd = 1; odd < 2000; odd += 2)
    for (int k = 0; k <= 80; ++k) values.push_back(std::ldexp(odd, -k));
  // These whole numbers have sixteen digits and end in 5. The largest is 8999999999999995, below 2
  // to the 53rd power, so the conversion to double loses nothing.
  for (int i = 0; i < 20000; ++i)
    values.push_back(static_cast<double>(1000000000000005LL + 10 * static_cast<std::int64_t>(random() % 800000000000000LL)));
  return values;
}

TEST(FormatCoordinate, WritesTheDigitsTheCLibraryWrites) {
  int mismatches = 0;
  for (const double value : Samples()) {
    const std::string expected = ByTheCLibrary(value);
    const std::string written = FormatCoordinate(value);
    // Just the first ten mismatches are printed, but the counting goes on, so the final check
    // reports the full number without flooding the log.
    if (written != expected && ++mismatches <= 10) ADD_FAILURE() << "%.15G gives " << expected << ", we " << written;
  }
  EXPECT_EQ(0, mismatches);
}

TEST(HandoffFile, HoldsLongitudeThenLatitudeAsLittleEndianDoubles) {
  // Latitude is passed first, yet longitude must come first in the bytes.
  const auto bytes = HandoffFileContent({Latitude{55.75}, Longitude{37.5}});
  // 37.5 is 0x4042C00000000000 and 55.75 is 0x404BE00000000000; stored with the lowest byte first,
  // their visible digits end up at the close of each group of eight.
  const std::array<std::uint8_t, 16> expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x42, 0x40,
                                                 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x4B, 0x40};
  EXPECT_EQ(bytes, expected);
}

TEST(KmlDocument, IsByteExact) {
  // The Cyrillic name is spelled out as UTF-8 bytes, so the expected document does not depend on
  // how the compiler reads this source. The position appears twice, longitude before latitude both
  // times.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<kml xmlns=\"http://earth.google.com/kml/2.1\">\r\n"
      "<Placemark>\r\n"
      "\t<name>\xD0\x9A\xD0\xBE\xD0\xBE\xD1\x80\xD0\xB4\xD0\xB8\xD0\xBD\xD0\xB0\xD1\x82\xD0\xB0 "
      "\xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA\xD0\xB0</name>\r\n"
      "\t<LookAt>\r\n"
      "\t\t<longitude>-37.5</longitude>\r\n"
      "\t\t<latitude>55.75</latitude>\r\n"
      "\t\t<range>1000</range>\r\n"
      "\t</LookAt>\r\n"
      "\t<Style>\r\n"
      "\t\t<IconStyle>\r\n"
      "\t\t\t<scale>0.9</scale>\r\n"
      "\t\t\t<Icon>\r\n"
      "\t\t\t\t<href>root://icons/palette-4.png</href>\r\n"
      "\t\t\t\t<x>32</x>\r\n"
      "\t\t\t\t<y>128</y>\r\n"
      "\t\t\t\t<w>32</w>\r\n"
      "\t\t\t\t<h>32</h>\r\n"
      "\t\t\t</Icon>\r\n"
      "\t\t</IconStyle>\r\n"
      "\t\t<LabelStyle>\r\n"
      "\t\t\t<scale>0.9</scale>\r\n"
      "\t\t</LabelStyle>\r\n"
      "\t</Style>\r\n"
      "\t<Point>\r\n"
      "\t\t<coordinates>-37.5,55.75,0</coordinates>\r\n"
      "\t</Point>\r\n"
      "</Placemark>\r\n"
      "</kml>\r\n";
  EXPECT_EQ(KmlDocument(TextsLonLat("-37.5", "55.75")), expected);
}

TEST(MapAddresses, PutLatitudeFirst) {
  // The ampersand straight after the question mark belongs to the expected address, which is
  // compared character by character.
  EXPECT_EQ(MapAddress("https://maps.google.com", TextsLonLat("37.5", "55.75")),
            "https://maps.google.com/maps?&t=m&hl=ru&ll=55.75,37.5&z=14");
  // Exponents pass into the address as they were formatted and are not expanded.
  EXPECT_EQ(MapAddress("https://maps.google.com", TextsLonLat("2.77777777777778E-6", "-55.75")),
            "https://maps.google.com/maps?&t=m&hl=ru&ll=-55.75,2.77777777777778E-6&z=14");
  // The marker address writes the comma as %2C, unlike the map address, which keeps it plain.
  EXPECT_EQ(MarkerAddress("http://example.test", TextsLonLat("2.77777777777778E-6", "-55.75")),
            "http://example.test/maps/search/?api=1&query=-55.75%2C2.77777777777778E-6");
}

// The build setting is a scheme and a host only: the addresses append
// "/maps?..." to it, and the page quotes it in an attribute.
TEST(MapAddresses, ServiceAddressIsSchemeAndHostAlone) {
  const std::string service(MapServiceAddress());
  const std::size_t host = service.find("://");
  // Has to stop the test, since the checks below compute with this position.
  ASSERT_NE(host, std::string::npos) << service;
  // The comparison takes everything before "://", so a longer word that merely begins with http
  // does not pass.
  EXPECT_TRUE(service.compare(0, host, "https") == 0 || service.compare(0, host, "http") == 0) << service;
  EXPECT_GT(service.size(), host + 3) << service;
  // The search starts just after "://", at 8 for an https address. Even a single trailing slash
  // fails, because it would double up with the appended "/maps".
  EXPECT_EQ(service.find_first_of("/?#\\\"' <>&", host + 3), std::string::npos) << service;
}

TEST(MapPage, IsByteExact) {
  // The ampersand between the two parameters is written as &amp; in the redirect, the link and the
  // visible text alike, while the address itself holds a plain one.
  const std::string expected =
      "<!DOCTYPE html>\r\n"
      "<html>\r\n"
      "<head>\r\n"
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\r\n"
      "<meta http-equiv=\"refresh\" content=\"0; "
      "url=https://maps.google.com/maps/search/?api=1&amp;query=-55.75%2C37.5\">\r\n"
      "<title>TarniGPS</title>\r\n"
      "</head>\r\n"
      "<body>\r\n"
      "<p><a href=\"https://maps.google.com/maps/search/?api=1&amp;query=-55.75%2C37.5\">"
      "https://maps.google.com/maps/search/?api=1&amp;query=-55.75%2C37.5</a></p>\r\n"
      "</body>\r\n"
      "</html>\r\n";
  EXPECT_EQ(MapPage("https://maps.google.com", TextsLonLat("37.5", "-55.75")), expected);
}

// Whatever the numbers, the page is ASCII, every line ends with CR LF (no
// bare CR or LF), and the redirect and the link name the same address.
TEST(MapPage, IsAsciiWithCrLfLinesAndOneAddress) {
  // Each pair is latitude then longitude, hence the swapped indices in the calls below.
  const char* numbers[][2] = {{"0", "0"}, {"-2.77777777777778E-6", "179.999999999999"}, {"89.9", "-180"}};
  for (const auto& n : numbers) {
    const std::string page = MapPage(MapServiceAddress(), TextsLonLat(n[1], n[0]));
    SCOPED_TRACE(page);
    for (std::size_t i = 0; i < page.size(); ++i) {
      // Where plain char is signed, a byte from 0x80 up would be negative and slip under the limit
      // without this cast.
      const unsigned char c = static_cast<unsigned char>(page[i]);
      ASSERT_LT(c, 0x80u) << "at " << i;
      // On the last character this reads the string's terminating zero, so a CR at the very end
      // fails the comparison.
      if (c == '\r') ASSERT_EQ(page[i + 1], '\n') << "at " << i;
      if (c == '\n') ASSERT_EQ(page[i - 1], '\r') << "at " << i;
    }
    ASSERT_GE(page.size(), 2u);
    EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
    // The address is built separately and then escaped as the page does it. Replacing the first
    // ampersand is enough, because the marker address has just the one before "query".
    std::string address = MarkerAddress(MapServiceAddress(), TextsLonLat(n[1], n[0]));
    address.replace(address.find('&'), 1, "&amp;");
    EXPECT_NE(page.find("content=\"0; url=" + address + "\""), std::string::npos);
    EXPECT_NE(page.find("<a href=\"" + address + "\">" + address + "</a>"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarni
