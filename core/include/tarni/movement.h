// How far and which way a position lies from an earlier one, and the
// sentence the status line says about it ("2,3 км на северо-восток за
// 12 мин"). Distance and bearing are geodesic on the WGS-84 ellipsoid,
// computed by GeographicLib.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarni/position.h"

namespace tarni {

struct Movement {
  double metres = 0;   // along the shortest path on the ellipsoid
  double bearing = 0;  // at the start, degrees clockwise from north, [0, 360)
};

// From one position to another (signed decimal degrees, north and east
// positive). Equal points give 0 metres, bearing 0.
Movement MovementBetween(const Position& from, const Position& to);

// "менее 1 м", "850 м" below 1 km; "2,3 км" (one decimal, a comma) below
// 10 km; "15 км" from there on. Each unit is chosen after rounding, so
// 999.6 m is "1,0 км" and 9.96 km is "10 км".
std::string DistanceText(double metres);

// One of eight directions, "на север", "на северо-восток", ..., each
// covering 45° centred on its own bearing.
std::string_view DirectionText(double bearing);

// "за 40 с", "за 12 мин", "за 2 ч 5 мин", "за 3 сут 4 ч"; nothing for a
// negative time (the clock was put back).
std::optional<std::string> ElapsedText(std::int64_t seconds);

// The whole sentence: distance, direction and, when known, the time.
std::string MovementText(const Movement& movement, std::int64_t seconds);

}  // namespace tarni
