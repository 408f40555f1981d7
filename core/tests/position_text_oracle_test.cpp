// The position finder against GeographicLib's own reading of degrees,
// minutes and seconds: for texts whose two coordinates GeographicLib can
// read, both must give the same ten fields. Native only.
#include <gtest/gtest.h>

#include <GeographicLib/DMS.hpp>

#include <cmath>
#include <string>

#include "tarni/position_text.h"

namespace tarni {
namespace {

// A pasted text and the two pieces of it that hold the coordinates, in the
// text's order.
struct OracleCase {
  const char* text;
  const char* first;
  const char* second;
};

void PrintTo(const OracleCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

std::string Padded(long long value, std::size_t width) {
  std::string text = std::to_string(value);
  return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// The fields for signed decimal degrees, rounded the plain way (the rows
// hold no ties, so double arithmetic rounds as exact arithmetic does).
CoordinateTexts OracleTexts(double degrees, std::size_t degreeWidth) {
  const long long hundredths = std::llround(std::fabs(degrees) * 360000.0);
  return {Padded(hundredths / 360000, degreeWidth), Padded(hundredths % 360000 / 6000, 2),
          Padded(hundredths % 6000 / 100, 2), Padded(hundredths % 100, 2)};
}

class OracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(OracleTest, AgreesWithGeographicLib) {
  const OracleCase& c = GetParam();
  const std::string text = c.text;
  ASSERT_NE(text.find(c.first), std::string::npos) << "the oracle must read the text itself";
  ASSERT_NE(text.find(c.second), std::string::npos) << "the oracle must read the text itself";
  double latitude = 0, longitude = 0;
  ASSERT_NO_THROW(GeographicLib::DMS::DecodeLatLon(c.first, c.second, latitude, longitude));

  const auto found = FindPosition(text);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->latitude, OracleTexts(latitude, 2));
  EXPECT_EQ(found->longitude, OracleTexts(longitude, 3));
  EXPECT_EQ(found->latitudeLetter, latitude < 0 ? "Ю" : "С");
  EXPECT_EQ(found->longitudeLetter, longitude < 0 ? "З" : "В");
}

INSTANTIATE_TEST_SUITE_P(
    ReadableRows, OracleTest,
    ::testing::Values(
        OracleCase{"55°01'30.50\"N 82°55'10.00\"E", "55°01'30.50\"N", "82°55'10.00\"E"},
        OracleCase{"Машина: 55º01’30.5”N, 82º55’10”E", "55º01’30.5”N", "82º55’10”E"},
        OracleCase{"55°01′30.5″S 82°55′10″W", "55°01′30.5″S", "82°55′10″W"},
        OracleCase{"55:01:30.5 82:55:10.0", "55:01:30.5", "82:55:10.0"},
        OracleCase{"55d01'30.5\" 82d55'10\"", "55d01'30.5\"", "82d55'10\""},
        OracleCase{"55°01.5083' 82°55.1667'", "55°01.5083'", "82°55.1667'"},
        OracleCase{"55.025138, 82.919444", "55.025138", "82.919444"},
        OracleCase{"-33.868800 151.209300", "-33.868800", "151.209300"},
        OracleCase{"N55.025138 E82.919444", "N55.025138", "E82.919444"},
        OracleCase{"E82.919444 N55.025138", "E82.919444", "N55.025138"},
        OracleCase{"82°55'10\"W 55°01'30.5\"S", "82°55'10\"W", "55°01'30.5\"S"},
        // Carries: 59.996″ rounds into the next minute and degree.
        OracleCase{"55°01'59.996\"N 82°59'59.996\"E", "55°01'59.996\"N", "82°59'59.996\"E"},
        OracleCase{"55°59'59.999\"N 9°59'59.996\"E", "55°59'59.999\"N", "9°59'59.996\"E"},
        OracleCase{"89°59'59.994\"N 179°59'59.994\"E", "89°59'59.994\"N", "179°59'59.994\"E"},
        OracleCase{"55°59.99999' 82°0.00001'", "55°59.99999'", "82°0.00001'"},
        OracleCase{"Тревога! 46.2492557544547, 48.0333", "46.2492557544547", "48.0333"}));

}  // namespace
}  // namespace tarni
