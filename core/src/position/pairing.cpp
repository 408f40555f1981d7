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
// position is not told. A number with a unit word after it ("66.932 km/h")
// is a quantity, not a third. Where that run ends, or nothing.
std::optional<std::size_t> AmbiguousRun(const Scan& scan, const Coordinate& second) {
  const TextView& t = scan.t;
  const std::size_t j = SeparatorEnd(t, second.end, true);
  if (j == second.end) return std::nullopt;
  const std::vector<Coordinate>& thirds = scan.Readings(j);
  for (const Coordinate& third : thirds)
    if (third.end == thirds.front().end && third.axis == Axis::None && third.Evident() &&
        third.Shape() == second.Shape() && third.Valid() && !IsLetter(t.At(t.SkipSpaces(third.end))))
      return third.end;
  return std::nullopt;
}

// Whether the numbers of an invalid reading are one coordinate all the
// same. Numbers parted by spaces are only where they fail by the rounding
// to 90° or 180° ("89 59 59.999 N") or by their sign; "№ 91 13.68 с.ш." is
// a counter and a coordinate, "Точка 42 84.36 с.ш." too.
bool HoldsTogether(const Coordinate& c) {
  if (c.style != Style::Spaces) return true;
  if (!c.hundredths) return false;
  if (c.minus && c.axis != Axis::None && !c.markNegative) return true;
  return *c.hundredths == (c.axis == Axis::Latitude ? 90u : 180u) * kHundredthsPerDegree;
}

// Whether nothing evident can start at p: up to three numbers with no mark,
// no letter and no fraction that makes one evident (a quick look before the
// full reading, which most numbers in a text never need).
bool PlainNumbers(const TextView& t, std::size_t p) {
  static constexpr CharSet kMarks(U"°º˚'’′\"”″");
  std::size_t j = p;
  if (IsSign(t.At(j))) ++j;
  for (int numbers = 1; IsDigit(t.At(j)); ++numbers) {
    j = t.DigitsEnd(j);
    char32_t c = t.At(j);
    // A short fraction ends the only reading that has it ("1,5": 1.5, or 1
    // and another number after a comma).
    bool fraction = false;
    if ((c == U'.' || c == U',') && IsDigit(t.At(j + 1))) {
      const std::size_t end = t.DigitsEnd(j + 1);
      if (numbers > 1 || end - j > 3) return false;
      if ((t.At(end) == U'.' || t.At(end) == U',') && IsDigit(t.At(end + 1))) return false;
      j = end;
      c = t.At(j);
      fraction = true;
    }
    if (IsLetter(c) || kMarks.Has(c)) return false;
    const std::size_t k = t.SkipSpaces(j);
    if (IsLetter(t.At(k)) || kMarks.Has(t.At(k))) return false;
    if (fraction) break;
    if ((c == U':' || c == U'-') && IsDigit(t.At(j + 1))) {
      j = j + 1;
    } else if (numbers < 3 && k > j && IsDigit(t.At(k))) {
      j = k;
    } else {
      break;
    }
  }
  return true;
}

}  // namespace

Outcome ReadFreePair(const Scan& scan, std::size_t p) {
  const TextView& t = scan.t;
  static constexpr CharSet kMarkLetters(U"nsewсювз");
  const char32_t c = t.At(p);
  if (IsLetter(c) ? !kMarkLetters.Has(Lower(c)) : !IsDigit(c) && !IsSign(c)) return {};
  if (!FreeStart(t, p) || scan.LongitudeFirst(p)) return {};
  if (!IsLetter(c) && PlainNumbers(t, p)) return {};
  const std::vector<Coordinate>& firsts = scan.ReadingsHeld(p);
  if (firsts.empty()) return {};
  // A pair written here whose values are out of range is not a position,
  // and no part of it starts one.
  std::size_t written = 0;
  for (const Coordinate& first : firsts) {
    if (!first.Valid() || !first.Evident()) continue;
    const auto start = SecondStart(t, first);
    if (!start) continue;
    // Read until the next reading of another place (a third ends the search).
    const std::vector<Coordinate>& seconds = scan.Readings(*start);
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
        if (const auto run = AmbiguousRun(scan, second)) return Outcome::Skip(*run);
      return Outcome::Found(std::move(*entry));
    }
  }
  if (written) return Outcome::Skip(written);
  // A coordinate written as one (with its marks) whose whole reading is
  // invalid is not read again shorter or from its middle.
  const std::size_t whole = firsts.front().end;
  bool invalid = true;
  for (const Coordinate& c : firsts)
    if (c.end == whole && (c.Valid() || !c.Written() || !HoldsTogether(c))) invalid = false;
  if (invalid) return Outcome::Skip(whole);
  return {};
}

}  // namespace tarni::position
