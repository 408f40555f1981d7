// The fixed table of 21 city rectangles and the city lookup.
#pragma once
#include <array>
#include <string>

#include "tarni/position.h"

namespace tarni {

inline constexpr const char* kNoCityText = "Не в ДубльГИС";

struct CityBounds {
  const char* name;  // UTF-8, also the base name looked for in the shell
  double latitudeLow, latitudeHigh, longitudeLow, longitudeHigh;
};

const std::array<CityBounds, 21>& CityBoundsTable();

// Name of the first row whose rectangle holds the point strictly inside
// (all four bounds exclusive), else kNoCityText.
std::string GetCityName(const Position& position);

}  // namespace tarni
