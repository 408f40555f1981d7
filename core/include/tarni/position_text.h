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
// to the nearest hundredth of a second (a half rounds up), carrying into
// seconds, minutes and degrees. Nothing when the text holds no whole
// position, or when the first candidate's values are out of range for every
// reading.
//
// Forms read: degrees, minutes and seconds with blanks, ° º ˚ ' ’ ′ " ” ″ '',
// ':', d m s or гр(ад) мин сек between the numbers; degrees and decimal
// minutes; decimal degrees; hemisphere marks N S E W, С Ю В З (either case),
// с.ш. ю.ш. в.д. з.д., or a minus sign; labelled values (lat/lon, Широта/
// Долгота); Google, Yandex, 2GIS and OpenStreetMap links and geo: URIs
// (percent-encoded or not); NMEA RMC/GGA sentences; the tracker shorthand
// N5501.5083 and N55.01.30,5. Only the first kPositionSearchBytes of the
// text are searched.
std::optional<EntryTexts> FindPosition(std::string_view text);

// Messages and links are short; a paste of a whole document is searched no
// further than this, so that the paste never keeps the window waiting.
inline constexpr std::size_t kPositionSearchBytes = 256 * 1024;

}  // namespace tarni
