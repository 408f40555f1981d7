// The pairing rules and the reader of free pairs.
#include "position/pairing.h"

#include <algorithm>

#include "position/reader.h"

namespace tarni::position {

bool ValidAs(const Coordinate& c, Axis axis) {
  if (!c.hundredths) return false;
  if (c.axis != Axis::None && c.axis != axis) return false;
  if (c.needsLetter && c.axis == Axis::None) return false;
  if (c.minus && c.axis != Axis::None && !c.markNegative) return false;
  return Fits(axis, *c.hundredths);
}

std::optional<EntryTexts> Position(const Coordinate& latitude, const Coordinate& longitude) {
  if (!ValidAs(latitude, Axis::Latitude) || !ValidAs(longitude, Axis::Longitude)) return std::nullopt;
  return Entry(*latitude.hundredths, latitude.Negative(), *longitude.hundredths, longitude.Negative());
}

std::optional<Ordered> Pair(const Coordinate& first, const Coordinate& second) {
  if (first.Shape() != second.Shape()) return std::nullopt;
  if ((first.axis == Axis::None) != (second.axis == Axis::None)) return std::nullopt;
  if (first.axis == Axis::None) return Ordered{&first, &second};
  if (first.axis == second.axis || first.placement != second.placement) return std::nullopt;
  if (first.axis == Axis::Latitude) return Ordered{&first, &second};
  return Ordered{&second, &first};
}

namespace {

// What may stand between the two coordinates of a pair: blanks, '+' (a
// blank in links), '_', '|' or '/', with at most one comma or semicolon.
// Where the pair's coordinates follow each other on one line only, line
// breaks end it.
std::size_t SeparatorEnd(const TextView& t, std::size_t i, bool sameLine) {
  bool punctuation = false;
  std::size_t j = i;
  while (j < t.size()) {
    const char32_t c = t.At(j);
    if (IsSpace(c) || (!sameLine && IsLineBreak(c)) || c == U'+' || c == U'_' || c == U'|' || c == U'/') {
      ++j;
    } else if ((c == U',' || c == U';') && !punctuation) {
      punctuation = true;
      ++j;
    } else {
      break;
    }
  }
  // A '+' just before the digits is the next coordinate's sign.
  if (j > i && t.At(j - 1) == U'+' && IsDigit(t.At(j))) --j;
  return j;
}

// Where the second coordinate after `first` starts. No separator at all
// only where a hemisphere letter ends the first or begins the second
// ("55.02N82.91E", "N55.02E82.91").
std::optional<std::size_t> SecondStart(const TextView& t, const Coordinate& first) {
  const std::size_t j = SeparatorEnd(t, first.end, false);
  if (j == first.end && first.placement != Placement::After && !IsLetter(t.At(j))) return std::nullopt;
  return j;
}

// The second coordinate is read whole: spaces followed by another number
// would make it longer ("82 55" of "82 55 10").
bool ReadWhole(const TextView& t, const Coordinate& c) {
  if (c.placement == Placement::After || !c.components.fraction.empty() || c.Shape() == 3) return true;
  if (c.style != Style::Single && c.style != Style::Spaces) return true;
  std::size_t j = c.end;
  while (t.At(j) == U' ' || t.At(j) == 0x00A0) ++j;
  return j == c.end || !IsDigit(t.At(j));
}

// A third unmarked coordinate of the same shape on the same line after an
// unmarked pair ("speed 12.345 55.030214 82.920430"): which two are the
// position is not told. Where that run ends, or nothing.
std::optional<std::size_t> AmbiguousRun(const TextView& t, const Coordinate& second) {
  const std::size_t j = SeparatorEnd(t, second.end, true);
  if (j == second.end) return std::nullopt;
  for (const Coordinate& third : ReadCoordinates(t, j))
    if (third.axis == Axis::None && third.Evident() && third.Shape() == second.Shape() && third.Valid())
      return third.end;
  return std::nullopt;
}

}  // namespace

Outcome ReadFreePair(const Scan& scan, std::size_t p) {
  const TextView& t = scan.t;
  if (!FreeStart(t, p) || scan.LongitudeFirst(p)) return {};
  const std::vector<Coordinate> firsts = ReadCoordinates(t, p);
  if (firsts.empty()) return {};
  // A pair written here whose values are out of range is not a position,
  // and no part of it starts one.
  std::size_t written = 0;
  std::size_t secondsAt = t.size() + 1;
  std::vector<Coordinate> seconds;
  for (const Coordinate& first : firsts) {
    if (!first.Valid() || !first.Evident()) continue;
    const auto start = SecondStart(t, first);
    if (!start) continue;
    if (*start != secondsAt) {
      secondsAt = *start;
      seconds = ReadCoordinates(t, secondsAt);
    }
    for (const Coordinate& second : seconds) {
      if (!second.Valid() || !second.Evident() || !ReadWhole(t, second)) continue;
      const auto pair = Pair(first, second);
      if (!pair) continue;
      auto entry = Position(*pair->latitude, *pair->longitude);
      if (!entry) {
        written = std::max(written, second.end);
        continue;
      }
      if (first.axis == Axis::None)
        if (const auto run = AmbiguousRun(t, second)) return Outcome::Skip(*run);
      return Outcome::Found(std::move(*entry));
    }
  }
  if (written) return Outcome::Skip(written);
  // A coordinate written as one (with its marks) whose whole reading is
  // invalid is not read again shorter or from its middle.
  const std::size_t whole = firsts.front().end;
  bool invalid = true;
  for (const Coordinate& c : firsts)
    if (c.end == whole && (c.Valid() || !c.Written())) invalid = false;
  if (invalid) return Outcome::Skip(whole);
  return {};
}

}  // namespace tarni::position
