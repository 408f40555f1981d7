// A track of positions with their times, as Google Earth's KML and as GPX 1.1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tarni/position.h"

namespace tarni {

struct TrackPoint {
  Position position;  // signed decimal degrees
  std::int64_t time;  // seconds since 1970-01-01 UTC
};

// "2026-12-18T08:01:05Z"
std::string UtcTimeText(std::int64_t time);
// "18.12.2026 11:01:05": the time on the user's clock, `utcOffsetMinutes`
// ahead of UTC.
std::string LocalTimeText(std::int64_t time, int utcOffsetMinutes);

// A KML 2.2 document (UTF-8, CR LF): a line through the points in the given
// order (from two points on) and a placemark per point named by its local
// time, with its TimeStamp.
std::string TrackKml(const std::vector<TrackPoint>& points, int utcOffsetMinutes);
// A GPX 1.1 document (UTF-8, CR LF): a waypoint per point named by its local
// time and one track segment through them, each with its UTC time.
std::string TrackGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes);

}  // namespace tarni
