// Track documents.
#include "tarni/track.h"

#include <cmath>
#include <cstdlib>

namespace tarni {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  // Moves day 0 to 1 March of year 0, so that the leap day falls at the end of a year and the
  // month formula below needs no leap case. For 1970-01-01, days 0 becomes 719468: era 4, dayOfEra
  // 135080, yearOfEra 369, dayOfYear 306, shiftedMonth 10, which gives day 1, month 1, year 369 +
  // 1600 + 1.
  days += 719468;
  // Division truncates toward zero, so a negative count is lowered by 146096 first to round down.
  // dayOfEra then stays within 0..146096 and fits an unsigned.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Holds for 0..99 only: 7 gives "07".
std::string Two(int value) { return std::string(1, static_cast<char>('0' + value / 10)) + char('0' + value % 10); }

struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second;
};

Civil CivilOf(std::int64_t time) {
  std::int64_t days = time / 86400, rest = time % 86400;
  // A time before 1970 leaves a negative remainder. For -1 it becomes 86399 and the day -1, that
  // is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  Civil civil{};
  CivilFromDays(days, civil.year, civil.month, civil.day);
  civil.hour = static_cast<int>(rest / 3600);
  civil.minute = static_cast<int>(rest / 60 % 60);
  civil.second = static_cast<int>(rest % 60);
  return civil;
}

std::string Year(std::int64_t year) {
  std::string text = std::to_string(year);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

// Fixed decimals, eight of them: a hundredth of a second of arc is
// 0.0000028°, so the fields' position is kept.
std::string Degrees(double value) {
  // Works on a whole number so that rounding carries into the degrees (59.999999999 gives "60.0")
  // and no locale can change the decimal point.
  const long long scaled = std::llround(value * 1e8);
  const long long whole = std::llabs(scaled) / 100000000, fraction = std::llabs(scaled) % 100000000;
  const std::string significant = std::to_string(fraction);
  // Puts back the leading zeros the number lost: 55.05 has the fraction 5000000, padded to
  // "05000000" and then trimmed to "05".
  std::string digits = std::string(8 - significant.size(), '0') + significant;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The sign comes from the rounded value: -0.5 keeps its minus although its whole part is 0,
  // while a tiny negative that rounds to zero gets none.
  std::string text(scaled < 0 ? "-" : "");
  ((text += std::to_string(whole)) += '.') += digits;
  return text;
}

}  // namespace

std::string UtcTimeText(std::int64_t time) {
  const Civil c = CivilOf(time);
  return Year(c.year) + "-" + Two(c.month) + "-" + Two(c.day) + "T" + Two(c.hour) + ":" + Two(c.minute) + ":" +
         Two(c.second) + "Z";
}

std::string LocalTimeText(std::int64_t time, int utcOffsetMinutes) {
  // Shifts the time itself and splits it as if it were UTC, so the date rolls over with the hour.
  // The offset is widened before it is multiplied.
  const Civil c = CivilOf(time + std::int64_t{utcOffsetMinutes} * 60);
  return Two(c.day) + "." + Two(c.month) + "." + Year(c.year) + " " + Two(c.hour) + ":" + Two(c.minute) + ":" +
         Two(c.second);
}

std::string TrackKml(const std::vector<TrackPoint>& points, int utcOffsetMinutes) {
  // KML wants longitude first, then latitude and altitude, with no blanks inside a triple, since
  // blanks separate the triples of a line.
  const auto coordinates = [](const TrackPoint& point) {
    return Degrees(point.position.longitude.value) + "," + Degrees(point.position.latitude.value) + ",0";
  };
  std::string kml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
      "<Document>\r\n"
      "<name>TarniGPS</name>\r\n";
  // A line needs two points; a single point gets only its own placemark below.
  if (points.size() >= 2) {
    kml += "<Placemark>\r\n<name>Путь</name>\r\n<LineString>\r\n<tessellate>1</tessellate>\r\n<coordinates>";
    for (std::size_t i = 0; i < points.size(); ++i) (kml += i ? " " : "") += coordinates(points[i]);
    kml += "</coordinates>\r\n</LineString>\r\n</Placemark>\r\n";
  }
  for (const TrackPoint& point : points) {
    kml += "<Placemark>\r\n<name>" + LocalTimeText(point.time, utcOffsetMinutes) + "</name>\r\n";
    kml += "<TimeStamp><when>" + UtcTimeText(point.time) + "</when></TimeStamp>\r\n";
    kml += "<Point><coordinates>" + coordinates(point) + "</coordinates></Point>\r\n</Placemark>\r\n";
  }
  kml += "</Document>\r\n</kml>\r\n";
  return kml;
}

std::string TrackGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes) {
  const auto place = [](const TrackPoint& point) {
    return "lat=\"" + Degrees(point.position.latitude.value) + "\" lon=\"" + Degrees(point.position.longitude.value) +
           "\"";
  };
  std::string gpx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<gpx version=\"1.1\" creator=\"TarniGPS\" xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n";
  // The GPX 1.1 schema wants waypoints before tracks, so the points are gone through twice: here
  // with names, then as the track.
  for (const TrackPoint& point : points) {
    gpx += "<wpt " + place(point) + "><time>" + UtcTimeText(point.time) + "</time><name>" +
           LocalTimeText(point.time, utcOffsetMinutes) + "</name></wpt>\r\n";
  }
  gpx += "<trk>\r\n<name>TarniGPS</name>\r\n<trkseg>\r\n";
  for (const TrackPoint& point : points)
    gpx += "<trkpt " + place(point) + "><time>" + UtcTimeText(point.time) + "</time></trkpt>\r\n";
  gpx += "</trkseg>\r\n</trk>\r\n</gpx>\r\n";
  return gpx;
}

}  // namespace tarni
