// Distance, bearing and their words.
#include "tarni/movement.h"

#include <GeographicLib/Geodesic.hpp>
#include <cmath>

namespace tarni {

// Solves for the shortest line on the WGS84 ellipsoid and keeps the azimuth at its start, turned
// into the range from 0 up to but excluding 360: -90 becomes 270.
Movement MovementBetween(const Position& from, const Position& to) {
  double metres = 0, startAzimuth = 0, endAzimuth = 0;
  GeographicLib::Geodesic::WGS84().Inverse(from.latitude.value, from.longitude.value, to.latitude.value,
                                           to.longitude.value, metres, startAzimuth, endAzimuth);
  // Two equal points have no direction, so the default movement is returned.
  if (metres == 0) return {};
  double bearing = std::fmod(startAzimuth, 360.0);
  if (bearing < 0) bearing += 360.0;
  // A tiny negative azimuth plus 360 can round to exactly 360, which has to read as north again.
  if (bearing >= 360.0) bearing = 0;
  return {metres, bearing};
}

// Picks the unit after rounding, so no text reads "1000 м": 999.6 rounds to 1000 and gives "1,0
// км". Likewise 9949 gives "9,9 км" and 9950 gives "10 км".
std::string DistanceText(double metres) {
  const double wholeMetres = std::round(metres);
  if (wholeMetres < 1) return "менее 1 м";
  if (wholeMetres < 1000) return std::to_string(static_cast<long long>(wholeMetres)) + " м";
  const long long tenths = std::llround(metres / 100.0);
  if (tenths < 100) return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " км";
  return std::to_string(std::llround(metres / 1000.0)) + " км";
}

std::string_view DirectionText(double bearing) {
  static constexpr std::string_view kDirections[] = {
      "на север", "на северо-восток", "на восток", "на юго-восток",
      "на юг",    "на юго-запад",     "на запад",  "на северо-запад",
  };
  // The half-sector shift centres each 45 degree sector on its direction: 350 becomes 12.5 and is
  // north, 23 becomes 45.5 and is north-east. The remainder by 8 below catches a sum that rounds
  // up to 360.
  double turned = std::fmod(bearing + 22.5, 360.0);
  if (turned < 0) turned += 360.0;
  return kDirections[static_cast<int>(turned / 45.0) % 8];
}

// Gives at most two units, cut rather than rounded, and leaves out a zero second one: 3700 seconds
// are "за 1 ч 1 мин", 7200 are "за 2 ч". A negative time has no text, and MovementText then omits
// it.
std::optional<std::string> ElapsedText(std::int64_t seconds) {
  if (seconds < 0) return std::nullopt;
  const auto part = [](std::int64_t value, const char* unit) { return std::to_string(value) + " " + unit; };
  if (seconds < 60) return "за " + part(seconds, "с");
  const std::int64_t minutes = seconds / 60;
  if (minutes < 60) return "за " + part(minutes, "мин");
  const std::int64_t hours = minutes / 60;
  if (hours < 24) return "за " + part(hours, "ч") + (minutes % 60 ? " " + part(minutes % 60, "мин") : "");
  return "за " + part(hours / 24, "сут") + (hours % 24 ? " " + part(hours % 24, "ч") : "");
}

std::string MovementText(const Movement& movement, std::int64_t seconds) {
  std::string text = DistanceText(movement.metres);
  (text += ' ') += DirectionText(movement.bearing);
  if (const auto elapsed = ElapsedText(seconds)) (text += ' ') += *elapsed;
  return text;
}

}  // namespace tarni
