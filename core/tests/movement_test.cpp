// Distance and bearing between two positions, and the sentence about them.
#include "tarni/movement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarni {
namespace {

Position At(double latitude, double longitude) { return {Latitude{latitude}, Longitude{longitude}}; }

// Inverse problems with their answers from GeographicLib's own test suite
// (tests/geodtest.cpp of its source; longitudes past 180° written west of
// the antimeridian, as the viewer's fields give them).
struct GeodesicCase {
  double lat1, lon1, azi1, lat2, lon2, s12;
};
constexpr GeodesicCase kGeodesicCases[] = {
    {35.60777, -139.44815, 111.098748429560326, -11.17491, -69.95921, 8935244.5604818305},
    {55.52454, 106.05087, 22.020059880982801, 77.03196, 197.18234 - 360, 4105086.1713924406},  // over 180°
    {-21.97856, 142.59065, -32.44456876433189, 41.84138, 98.56635, 8394328.894657671},
    {-66.99028, 112.2363, 173.73491240878403, -12.70631, 285.90344 - 360, 11150344.2312080241},
    {-17.42761, 173.34268, -159.033557661192928, -15.84784, 5.93557, 16076603.1631180673},
    {-50.56724, -16.30485, -105.439679907590164, -33.56571, -94.97412, 6455670.5118668696},
    {-87.85331, 85.66836, -65.120313040242748, 66.48646, 16.09921, 17286615.3147144645},  // from near a pole
};

TEST(MovementTest, DistanceAndBearingAreGeodesicOnTheEllipsoid) {
  for (const GeodesicCase& c : kGeodesicCases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2);
    const Movement movement = MovementBetween(At(c.lat1, c.lon1), At(c.lat2, c.lon2));
    EXPECT_NEAR(c.s12, movement.metres, 1e-6);
    const double bearing = c.azi1 < 0 ? c.azi1 + 360 : c.azi1;
    EXPECT_NEAR(bearing, movement.bearing, 1e-9);
  }
}

TEST(MovementTest, EqualPointsAndTheShortWayRound) {
  const Movement none = MovementBetween(At(55.025139, 82.919444), At(55.025139, 82.919444));
  EXPECT_EQ(0, none.metres);
  EXPECT_EQ(0, none.bearing);
  // One hundredth of a second of latitude: about 0.31 m due north.
  const Movement hundredth = MovementBetween(At(55.0, 82.9), At(55.0 + 0.01 / 3600, 82.9));
  EXPECT_NEAR(0.309, hundredth.metres, 0.002);
  EXPECT_NEAR(0, hundredth.bearing, 1e-6);
  // Across the antimeridian the short way, due east; and back due west.
  const Movement east = MovementBetween(At(0, 179.99), At(0, -179.99));
  EXPECT_NEAR(2226.39, east.metres, 0.01);
  EXPECT_NEAR(90, east.bearing, 1e-9);
  EXPECT_NEAR(270, MovementBetween(At(0, -179.99), At(0, 179.99)).bearing, 1e-9);
  // Over the pole: a bearing of 0 whatever the longitudes.
  EXPECT_NEAR(0, MovementBetween(At(89.9, 0), At(89.9, 180)).bearing, 1e-6);
}

TEST(MovementTest, DistanceIsWordedInTheUnitItRoundsTo) {
  const struct {
    double metres;
    const char* text;
  } rows[] = {
      {0, "менее 1 м"},  {0.49, "менее 1 м"}, {0.5, "1 м"},       {849.6, "850 м"},
      {999.49, "999 м"}, {999.5, "1,0 км"},   {1049.9, "1,0 км"}, {1050, "1,1 км"},
      {2300, "2,3 км"},  {2349.9, "2,3 км"},  {9949.9, "9,9 км"}, {9950, "10 км"},
      {10499, "10 км"},  {10500, "11 км"},    {123456, "123 км"}, {20003931, "20004 км"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.text, DistanceText(row.metres)) << row.metres;
}

TEST(MovementTest, EightDirectionsEachCentredOnItsBearing) {
  const struct {
    double bearing;
    const char* text;
  } rows[] = {
      {0, "на север"},
      {22.49, "на север"},
      {22.5, "на северо-восток"},
      {45, "на северо-восток"},
      {67.5, "на восток"},
      {90, "на восток"},
      {135, "на юго-восток"},
      {180, "на юг"},
      {202.49, "на юг"},
      {225, "на юго-запад"},
      {270, "на запад"},
      {315, "на северо-запад"},
      {337.49, "на северо-запад"},
      {337.5, "на север"},
      {359.99, "на север"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.text, DirectionText(row.bearing)) << row.bearing;
}

TEST(MovementTest, TimeBetweenIsWordedFromSecondsToDays) {
  const struct {
    long long seconds;
    const char* text;
  } rows[] = {
      {0, "за 0 с"},          {59, "за 59 с"},
      {60, "за 1 мин"},       {719, "за 11 мин"},
      {720, "за 12 мин"},     {3599, "за 59 мин"},
      {3600, "за 1 ч"},       {3660, "за 1 ч 1 мин"},
      {7500, "за 2 ч 5 мин"}, {86399, "за 23 ч 59 мин"},
      {86400, "за 1 сут"},    {3 * 86400 + 4 * 3600 + 59, "за 3 сут 4 ч"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.text, ElapsedText(row.seconds).value_or("(none)")) << row.seconds;
  EXPECT_FALSE(ElapsedText(-1));
}

TEST(MovementTest, TheSentenceSaysDistanceDirectionAndTime) {
  // Novosibirsk's centre to its airport Tolmachevo: south-west.
  const Movement movement = MovementBetween(At(55.030214, 82.920430), At(55.012560, 82.650680));
  EXPECT_EQ("17 км на запад за 12 мин", MovementText(movement, 12 * 60 + 5));
  EXPECT_EQ("2,3 км на северо-восток за 12 мин", MovementText({2300, 45}, 720));
  // A clock put back: no time.
  EXPECT_EQ("850 м на юг", MovementText({850, 180}, -5));
}

}  // namespace
}  // namespace tarni
