// The reading of one coordinate: the ways the characters from one place on
// can be read as a single latitude or longitude, each with its hemisphere
// mark or sign and what shows that it is a coordinate at all.
//
// The numbers of one coordinate share one separator style (unit marks,
// colons, spaces, the tracker's dots or hyphens, or none, packed); only the
// last may have a fraction; a number is read whole or not at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "position/exact.h"
#include "position/text.h"

namespace tarni::position {

enum class Style { Single, Units, Colon, Spaces, Dotted, Hyphen, Packed };
enum class Placement { None, Before, After };

// A hemisphere mark as read: its axis, whether it says south or west, and
// where it ends.
struct Mark {
  Axis axis = Axis::None;
  bool negative = false;
  std::size_t end = 0;
};

// A mark written before the number: N S E W, С Ю В З in either case, not
// glued to a following letter.
std::optional<Mark> MarkBefore(const TextView& t, std::size_t i);
// A mark written after the number: those letters, the abbreviations с.ш.
// ю.ш. в.д. з.д. and the spelled-out hemispheres (северной широты, east...).
std::optional<Mark> MarkAfter(const TextView& t, std::size_t i);

struct Coordinate {
  Components components;
  Style style = Style::Single;
  bool unitMarked = false;   // a degree, minute or second mark
  bool needsLetter = false;  // the tracker shorthands count only with a hemisphere mark
  Axis axis = Axis::None;    // from a hemisphere mark
  bool markNegative = false;
  Placement placement = Placement::None;
  bool minus = false;
  std::size_t end = 0;
  std::optional<std::uint32_t> hundredths;  // nothing: a component out of range

  // Every component in range, the letter it needs, no mark contradicting
  // the sign, and the value within the range of its axis (of either, when
  // no mark tells which).
  bool Valid() const;
  // Marks show that it is meant as a coordinate.
  bool Written() const { return unitMarked || axis != Axis::None; }
  // It shows that it is one: a unit or hemisphere mark, or a fraction; a
  // bare decimal degree needs at least three decimals (times and prices
  // have two).
  bool Evident() const;
  bool Negative() const { return minus || markNegative; }
  // Decimal degrees, degrees and minutes, or degrees, minutes and seconds.
  int Shape() const { return components.count; }
};

// Every reading of one coordinate starting at i (a hemisphere letter, a
// sign or a digit), longest first.
std::vector<Coordinate> ReadCoordinates(const TextView& t, std::size_t i);
// The same into `out`, whose room is kept.
void ReadCoordinates(const TextView& t, std::size_t i, std::vector<Coordinate>& out);

// Whether the start of a first coordinate at i would begin in the middle of
// a word or a number ("09:41", "55°01'", "2024/05").
bool FreeStart(const TextView& t, std::size_t i);

}  // namespace tarni::position
