// The pairing rules: which two coordinates make a position, and which of
// them is the latitude.
#pragma once
#include <optional>

#include "position/coordinate.h"
#include "tarni/coordinates.h"

namespace tarni::position {

// Whether a coordinate read as `axis` is one: its components in range, the
// hemisphere letter it needs, no mark contradicting its sign, and its
// rounded value within the axis's fields.
bool ValidAs(const Coordinate& c, Axis axis);

// The position of a latitude and a longitude; nothing when either is not
// valid as such.
std::optional<EntryTexts> Position(const Coordinate& latitude, const Coordinate& longitude);

struct Ordered {
  const Coordinate* latitude;
  const Coordinate* longitude;
};

// Two coordinates written side by side form a pair when they have the same
// shape (both decimal degrees, both degrees and minutes, or both degrees,
// minutes and seconds) and hemisphere marks on both, on the same side of
// their numbers and for different axes, or on neither. The latitude is the
// first unless the marks say otherwise.
std::optional<Ordered> Pair(const Coordinate& first, const Coordinate& second);

}  // namespace tarni::position
