// Coordinate text and the byte-exact documents.
#include "tarni/formats.h"

#include <gtest/gtest.h>

namespace tarni {
namespace {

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
        // a comma separator becomes a full stop; any other separator stays
        FormatCase{37.5, ",", "37.5"},
        FormatCase{60.0, ",", "60"},
        FormatCase{0.01 / 3600, ",", "2.77777777777778E-6"},
        FormatCase{55.75, "·", "55·75"},
        FormatCase{-1.25, "٫", "-1٫25"}));

TEST(HandoffFile, HoldsLongitudeThenLatitudeAsLittleEndianDoubles) {
  const auto bytes = HandoffFileContent(37.5, 55.75);
  const std::array<std::uint8_t, 16> expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x42, 0x40,
                                                 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x4B, 0x40};
  EXPECT_EQ(bytes, expected);
}

TEST(KmlDocument, IsByteExact) {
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
  EXPECT_EQ(KmlDocument("-37.5", "55.75"), expected);
}

TEST(MapAddresses, PutLatitudeFirstAndKeepTheEntityAmpersands) {
  EXPECT_EQ(MapAddress("https://maps.google.com", "55.75", "37.5"),
            "https://maps.google.com/maps?&t=m&hl=ru&ll=55.75,37.5&z=14");
  EXPECT_EQ(MapAddress("https://maps.google.com", "-55.75", "2.77777777777778E-6"),
            "https://maps.google.com/maps?&t=m&hl=ru&ll=-55.75,2.77777777777778E-6&z=14");
  EXPECT_EQ(ScriptAddress("http://example.test"), "http://example.test/maps?file=api&amp;v=2&amp");
}

// The build setting is a scheme and a host only: the addresses append
// "/maps?..." to it, and the page quotes it in an attribute.
TEST(MapAddresses, ServiceAddressIsSchemeAndHostAlone) {
  const std::string service(MapServiceAddress());
  const std::size_t host = service.find("://");
  ASSERT_NE(host, std::string::npos) << service;
  EXPECT_TRUE(service.compare(0, host, "https") == 0 || service.compare(0, host, "http") == 0) << service;
  EXPECT_GT(service.size(), host + 3) << service;
  EXPECT_EQ(service.find_first_of("/?#\\\"' <>&", host + 3), std::string::npos) << service;
}

TEST(MapPage, IsByteExact) {
  const std::string expected =
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"/>"
      "<script src=\"https://maps.google.com/maps?file=api&amp;v=2&amp\" type=\"text/javascript\"></script>"
      "<body onunload=\"GUnload()\">\r\n"
      "<div id=\"map\" style=\"left: 0; top: 0; width: 744px; height: 515px\"></div>\r\n"
      "<script type=\"text/javascript\">\r\n"
      "//<![CDATA[\r\n"
      "\r\n"
      "var map = new GMap2(document.getElementById(\"map\"));\r\n"
      "\r\n"
      "map.addControl(new GLargeMapControl());\r\n"
      "\r\n"
      "map.addControl(new GMapTypeControl());\r\n"
      "\r\n"
      "map.enableScrollWheelZoom();\r\n"
      "\r\n"
      "var point = new GLatLng(-55.75,37.5);\r\n"
      "\r\n"
      "map.setCenter(point,15,G_SATELLITE_MAP);\r\n"
      "\r\n"
      "var marker = new GMarker(point);\r\n"
      "\r\n"
      "map.addOverlay(marker);\r\n"
      "//]]>\r\n"
      "</script></body>\r\n";
  EXPECT_EQ(MapPage("https://maps.google.com", "-55.75", "37.5"), expected);
}

}  // namespace
}  // namespace tarni
