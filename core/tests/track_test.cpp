// Track documents: times on both clocks and the two documents' content.
#include "tarni/track.h"

#include <gtest/gtest.h>

namespace tarni {
namespace {

// 951868800 is the day after 29 February 2000, a leap year although it ends a century.
TEST(TrackTest, TimesOnTheUtcAndTheUsersClock) {
  EXPECT_EQ("1970-01-01T00:00:00Z", UtcTimeText(0));
  EXPECT_EQ("2026-12-18T08:01:05Z", UtcTimeText(1797580865));
  EXPECT_EQ("2024-02-29T23:59:59Z", UtcTimeText(1709251199));  // a leap day
  EXPECT_EQ("2000-03-01T00:00:00Z", UtcTimeText(951868800));
  // Times before 1970 must round down to the day before, not towards zero.
  EXPECT_EQ("1969-12-31T23:59:59Z", UtcTimeText(-1));
  // Novosibirsk is seven hours ahead; over midnight and the year's end.
  EXPECT_EQ("18.12.2026 15:01:05", LocalTimeText(1797580865, 7 * 60));
  EXPECT_EQ("01.01.2027 06:30:00", LocalTimeText(1798759800, 7 * 60));
  // The offset is in minutes east of UTC, so a negative one can lead back into the old year:
  // midnight less five hours is 19:00 on 31 December.
  EXPECT_EQ("31.12.2026 19:00:00", LocalTimeText(1798761600, -5 * 60));
}

// The first point has more decimals than the documents write: they round to eight and drop
// trailing zeros, giving 55.02513889 but 55.03. The last one is negative in both coordinates.
const std::vector<TrackPoint> kThree = {
    {{Latitude{55.025138888889}, Longitude{82.919444444444}}, 1797580865},
    {{Latitude{55.03}, Longitude{82.93}}, 1797581000},
    {{Latitude{-33.856789}, Longitude{-151.215297}}, 1797590000},
};

TEST(TrackTest, KmlHasALineInOrderAndAPlacemarkPerPointWithItsTime) {
  const std::string kml = TrackKml(kThree, 7 * 60);
  // KML puts the longitude before the latitude, the reverse of Position, and adds a height of 0.
  EXPECT_NE(std::string::npos,
            kml.find("<coordinates>82.91944444,55.02513889,0 82.93,55.03,0 -151.215297,-33.856789,0</coordinates>"));
  EXPECT_NE(std::string::npos, kml.find("<name>18.12.2026 15:01:05</name>\r\n"
                                        "<TimeStamp><when>2026-12-18T08:01:05Z</when></TimeStamp>\r\n"
                                        "<Point><coordinates>82.91944444,55.02513889,0</coordinates></Point>"));
  // Position 0 means that nothing, not even a byte order mark, precedes the declaration.
  EXPECT_EQ(0u,
            kml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"));
  // One point: a placemark, no line.
  const std::string one = TrackKml({kThree[0]}, 0);
  EXPECT_EQ(std::string::npos, one.find("LineString"));
  EXPECT_NE(std::string::npos, one.find("<Point>"));
}

TEST(TrackTest, GpxHasWaypointsAndOneSegmentWithUtcTimes) {
  // The offset changes only the names; the time elements stay in UTC. GPX names its coordinates by
  // attribute.
  const std::string gpx = TrackGpx(kThree, 7 * 60);
  EXPECT_NE(std::string::npos, gpx.find("<gpx version=\"1.1\" creator=\"TarniGPS\" "
                                        "xmlns=\"http://www.topografix.com/GPX/1/1\">"));
  EXPECT_NE(std::string::npos, gpx.find("<wpt lat=\"55.02513889\" lon=\"82.91944444\"><time>2026-12-18T08:01:05Z"
                                        "</time><name>18.12.2026 15:01:05</name></wpt>"));
  EXPECT_NE(std::string::npos, gpx.find("<trkseg>\r\n<trkpt lat=\"55.02513889\" lon=\"82.91944444\">"));
  EXPECT_NE(std::string::npos, gpx.find("<trkpt lat=\"-33.856789\" lon=\"-151.215297\"><time>2026-12-18T10:33:20Z"));
  EXPECT_LT(gpx.find("<wpt"), gpx.find("<trk>"));  // the schema's order
}

}  // namespace
}  // namespace tarni
