// A position names its latitude and its longitude by type: the two cannot
// be given in the wrong order, nor as bare numbers, and each function that
// takes one reads them by name.
#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>

#include "tarni/cities.h"
#include "tarni/formats.h"
#include "tarni/position.h"

namespace tarni {
namespace {

static_assert(std::is_constructible_v<Position, Latitude<double>, Longitude<double>>);
static_assert(!std::is_constructible_v<Position, Longitude<double>, Latitude<double>>);
static_assert(!std::is_constructible_v<Position, double, double>);
static_assert(!std::is_convertible_v<double, Latitude<double>>);
static_assert(!std::is_convertible_v<Latitude<double>, Longitude<double>>);
static_assert(!std::is_constructible_v<PositionTexts, Longitude<std::string_view>, Latitude<std::string_view>>);

TEST(PositionType, EachFunctionReadsTheCoordinatesByName) {
  const Position novosibirsk{Latitude{55.0}, Longitude{82.9}};
  EXPECT_EQ(GetCityName(novosibirsk), "Новосибирск");
  const PositionTexts texts{Latitude{std::string_view("55.75")}, Longitude{std::string_view("37.5")}};
  EXPECT_EQ(MapAddress("https://maps.example", texts), "https://maps.example/maps?&t=m&hl=ru&ll=55.75,37.5&z=14");
  EXPECT_NE(KmlDocument(texts).find("<coordinates>37.5,55.75,0</coordinates>"), std::string::npos);
}

}  // namespace
}  // namespace tarni
