// The city lookup over the 21 rectangles.
#include "tarni/cities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tarni/coordinates.h"

namespace tarni {
namespace {

// The point at that longitude and latitude.
Position AtLonLat(double longitude, double latitude) { return {Latitude{latitude}, Longitude{longitude}}; }

// Checks that a position gets the right city name, from the entry's texts as well as from plain
// longitude and latitude. The parameterised cases run texts and letters through SignedCoordinate
// before GetCityName, while the centre and bounds test takes its points from CityBoundsTable and
// so follows the table when its numbers change. In each case the latitude comes first.
struct CityCase {
  const char* lat[4];
  const char* lon[4];
  const char* latLetter;
  const char* lonLetter;
  const char* city;
};

class CityOfEntry : public ::testing::TestWithParam<CityCase> {};

TEST_P(CityOfEntry, NamesTheCityOfTheSignedValue) {
  const CityCase& c = GetParam();
  EntryTexts e;
  e.latitude = {c.lat[0], c.lat[1], c.lat[2], c.lat[3]};
  e.longitude = {c.lon[0], c.lon[1], c.lon[2], c.lon[3]};
  e.latitudeLetter = c.latLetter;
  e.longitudeLetter = c.lonLetter;
  const auto v = SignedCoordinate(e);
  // Must be an ASSERT: it ends the test before the next line dereferences an empty value.
  ASSERT_TRUE(v);
  EXPECT_EQ(GetCityName(v->position()), c.city);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CityOfEntry,
    ::testing::Values(
        CityCase{{"00", "00", "00", "00"}, {"000", "00", "00", "00"}, "С", "В", "Не в ДубльГИС"},
        CityCase{{"55", "01", "30", "50"}, {"082", "55", "10", "00"}, "С", "В", "Новосибирск"},
        CityCase{{"55", "47", "24", "00"}, {"049", "07", "12", "00"}, "С", "В", "Казань"},
        CityCase{{"46", "28", "00", "00"}, {"030", "44", "00", "00"}, "С", "В", "Одесса"},
        CityCase{{"56", "50", "00", "00"}, {"060", "36", "00", "00"}, "С", "В", "Екатеринбург"},
        CityCase{{"55", "45", "00", "00"}, {"037", "37", "00", "00"}, "С", "В", "Не в ДубльГИС"},
        // the latitude crosses Astrakhan's lower bound between these two
        CityCase{{"46", "14", "57", "32"}, {"048", "02", "00", "00"}, "С", "В", "Не в ДубльГИС"},
        CityCase{{"46", "14", "57", "33"}, {"048", "02", "00", "00"}, "С", "В", "Астрахань"},
        CityCase{{"55", "01", "30", "50"}, {"082", "55", "10", "00"}, "Ю", "В", "Не в ДубльГИС"},
        CityCase{{"55", "01", "30", "50"}, {"082", "55", "10", "00"}, "С", "З", "Не в ДубльГИС"}));

TEST(CityBounds, EveryRowIsFoundAtItsCentreAndBoundsAreExclusive) {
  const auto& table = CityBoundsTable();
  // Adding or removing a city means changing this count too.
  ASSERT_EQ(table.size(), 21u);
  for (const CityBounds& c : table) {
    const double lat = (c.latitudeLow + c.latitudeHigh) / 2;
    const double lon = (c.longitudeLow + c.longitudeHigh) / 2;
    EXPECT_EQ(GetCityName(AtLonLat(lon, lat)), c.name);
    // On each of the four bounds: outside.
    EXPECT_EQ(GetCityName(AtLonLat(lon, c.latitudeLow)), kNoCityText) << c.name;
    // Expecting no city at all also means that no other rectangle may cover these points.
    EXPECT_EQ(GetCityName(AtLonLat(lon, c.latitudeHigh)), kNoCityText) << c.name;
    EXPECT_EQ(GetCityName(AtLonLat(c.longitudeLow, lat)), kNoCityText) << c.name;
    EXPECT_EQ(GetCityName(AtLonLat(c.longitudeHigh, lat)), kNoCityText) << c.name;
    // Just inside each bound: inside.
    EXPECT_EQ(GetCityName(AtLonLat(lon, std::nextafter(c.latitudeLow, 90.0))), c.name);
    // nextafter moves by a single representable double, the smallest step inside. Aiming at 0.0
    // goes down only from a positive number, so this relies on upper bounds north of the equator
    // and, for longitude, east of Greenwich.
    EXPECT_EQ(GetCityName(AtLonLat(lon, std::nextafter(c.latitudeHigh, 0.0))), c.name);
    EXPECT_EQ(GetCityName(AtLonLat(std::nextafter(c.longitudeLow, 180.0), lat)), c.name);
    EXPECT_EQ(GetCityName(AtLonLat(std::nextafter(c.longitudeHigh, 0.0), lat)), c.name);
  }
}

TEST(CityBounds, ArgumentsAreLongitudeThenLatitude) {
  // Novosibirsk's centre with the arguments swapped lies in no city.
  EXPECT_EQ(GetCityName(AtLonLat(82.9, 55.0)), "Новосибирск");
  // 82.9 is a valid latitude, so a swap raises no error and shows only in the name returned.
  EXPECT_EQ(GetCityName(AtLonLat(55.0, 82.9)), kNoCityText);
}

}  // namespace
}  // namespace tarni
