// Finding a whole position in the text an owner pastes: a message from the
// security unit, a tracker or a friend's phone, a map link, an NMEA sentence.
// The position found is converted exactly into the texts of the ten entry
// fields.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "tarni/coordinates.h"

namespace tarni {

// The first whole position (a latitude and a longitude) in UTF-8 text, as
// the ten entry field texts that normalisation leaves for it: latitude
// degrees two characters, longitude degrees three, minutes, seconds and
// hundredths two, the letters "С"/"Ю" and "В"/"З". The position is rounded
// to the nearest hundredth of a second (an exact half rounds up), carrying
// into seconds, minutes and degrees. Nothing when the text holds no whole
// position: a wrong position is worse than none.
//
// Forms read: degrees, minutes and seconds with ° º ˚ ' ’ ′ " ” ″ '', d m s,
// deg, гр(ад) мин сек between the numbers, with colons or with spaces;
// degrees and decimal minutes; decimal degrees; hemisphere marks N S E W,
// С Ю В З (either case, before or after the number), с.ш. ю.ш. в.д. з.д.,
// северной широты … западной долготы, north south east west (after it), or
// a minus sign; labelled values (lat/lon, Широта/Долгота, Ш:/Д:, GPX and
// JSON lat="…" lon="…" in either order); Google (q=, query=, ll=, /@,
// !3d…!4d, daddr=), Apple, Yandex (ll=, pt=, whatshere, rtext=), 2GIS (m=,
// /geo/), OpenStreetMap, Bing (cp=) links and geo: URIs (with their q=),
// percent-encoded or not; KML <coordinates> and GeoJSON "coordinates"
// (longitude first); NMEA RMC, GGA and GLL sentences that report a fix, with
// a matching checksum where one is written; the tracker shorthands
// N5501.5083, N55.01.30,5 and the maritime 55-01.508N.
//
// Rules: each coordinate must show that it is one (a unit mark, a hemisphere
// mark, or a fraction; a bare decimal degree at least three decimals); the
// numbers of one coordinate share one separator style; a pair is two
// coordinates of the same shape, with hemisphere marks on both (on the same
// side of their numbers) or on neither; a number is read whole or not at
// all; a coordinate whose whole reading is invalid is not read again
// shorter; a mark that contradicts the sign rejects the coordinate; three
// bare coordinates in a row on one line are no position. Only the first
// kPositionSearchBytes of the text are searched, and a number that the limit
// cuts is not read.
std::optional<EntryTexts> FindPosition(std::string_view text);

// Messages and links are short; a paste of a whole document is searched no
// further than this, so that the paste never keeps the window waiting.
inline constexpr std::size_t kPositionSearchBytes = 256 * 1024;

}  // namespace tarni
