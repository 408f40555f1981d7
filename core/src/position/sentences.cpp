// NMEA sentences: "$GPRMC", "$GNGGA", "$GPGLL" of any talker, with or
// without the '$'. Only a sentence that reports a fix is a position, and a
// sentence whose checksum is there must match it. A new sentence is one row.
#include <string_view>
#include <utility>
#include <vector>

#include "position/exact.h"
#include "position/reader.h"

namespace tarni::position {

namespace {

// Each field as from..to in the text.
using Fields = std::vector<std::pair<std::size_t, std::size_t>>;

// A field of exactly one of `accepted`.
bool FieldIs(const TextView& t, const Fields& f, std::size_t k, std::u32string_view accepted) {
  return k < f.size() && f[k].second == f[k].first + 1 && accepted.find(t.At(f[k].first)) != accepted.npos;
}

struct SentenceRow {
  std::u32string_view type;
  std::size_t latitude;  // the field of the latitude; N/S, longitude and E/W follow it
  bool (*fix)(const TextView&, const Fields&);
};

constexpr SentenceRow kSentences[] = {
    // time, status (A valid, V void), lat, N/S, lon, E/W, ..., mode (N: no fix)
    {U"RMC", 2, [](const TextView& t, const Fields& f) { return FieldIs(t, f, 1, U"A") && !FieldIs(t, f, 11, U"N"); }},
    // time, lat, N/S, lon, E/W, quality (0 no fix; 7 typed in, 8 simulated)
    {U"GGA", 1, [](const TextView& t, const Fields& f) { return FieldIs(t, f, 5, U"123456"); }},
    // lat, N/S, lon, E/W, time, status, mode; the oldest have no status
    {U"GLL", 0,
     [](const TextView& t, const Fields& f) {
       return (f.size() <= 5 || FieldIs(t, f, 5, U"A")) && !FieldIs(t, f, 6, U"N");
     }},
};

// NMEA's longest sentence is 82 characters; a few more are allowed for
// receivers that write long fractions.
constexpr std::size_t kLongest = 120;

bool Printable(char32_t c) { return c > U' ' && c < 0x7F; }

int Hex(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  return -1;
}

// "5501.5083": degrees and minutes packed, the minutes two whole digits.
std::optional<std::uint32_t> Packed(const TextView& t, std::pair<std::size_t, std::size_t> field) {
  const auto [from, to] = field;
  const std::size_t wholeEnd = t.DigitsEnd(from);
  if (wholeEnd - from < 3 || wholeEnd - from > 5) return std::nullopt;
  std::u32string_view fraction;
  if (wholeEnd < to) {
    if (t.At(wholeEnd) != U'.' || t.DigitsEnd(wholeEnd + 1) != to) return std::nullopt;
    fraction = t.Span(wholeEnd + 1, to);
  }
  return Hundredths(PackedMinutes(t.Value(from, wholeEnd), wholeEnd - from, fraction));
}

}  // namespace

Outcome ReadSentence(const Scan& scan, std::size_t p) {
  const TextView& t = scan.t;
  std::size_t i = p;
  if (t.At(i) == U'$') {
    ++i;
  } else if (IsLetter(t.Before(p)) || IsDigit(t.Before(p))) {
    return {};
  }
  auto upper = [](char32_t c) { return c >= U'A' && c <= U'Z'; };
  if (!upper(t.At(i)) || !upper(t.At(i + 1))) return {};
  const SentenceRow* row = nullptr;
  for (const SentenceRow& r : kSentences)
    if (t.At(i + 2) == r.type[0] && t.At(i + 3) == r.type[1] && t.At(i + 4) == r.type[2]) row = &r;
  if (!row || t.At(i + 5) != U',') return {};

  // The fields up to the checksum or the end of the sentence.
  Fields fields;
  std::size_t j = i + 6, start = j;
  for (;; ++j) {
    if (j - i > kLongest) return Outcome::Skip(j);
    const char32_t c = t.At(j);
    if (c == U',') {
      fields.push_back({start, j});
      start = j + 1;
    } else if (c == U'*' || !Printable(c)) {
      fields.push_back({start, j});
      break;
    }
  }
  std::size_t end = j;
  if (t.At(j) == U'*') {
    const int high = Hex(t.At(j + 1)), low = Hex(t.At(j + 2));
    end = j + 3;
    unsigned sum = 0;
    for (std::size_t k = i; k < j; ++k) sum ^= static_cast<unsigned>(t.At(k));
    if (high < 0 || low < 0 || static_cast<unsigned>(high * 16 + low) != sum) return Outcome::Skip(end);
  }
  const std::size_t first = row->latitude;
  if (fields.size() < first + 4 || !row->fix(t, fields)) return Outcome::Skip(end);
  const auto latitude = Packed(t, fields[first]);
  const auto longitude = Packed(t, fields[first + 2]);
  const bool northOrSouth = FieldIs(t, fields, first + 1, U"NS"), eastOrWest = FieldIs(t, fields, first + 3, U"EW");
  if (!latitude || !longitude || !northOrSouth || !eastOrWest) return Outcome::Skip(end);
  if (!Fits(Axis::Latitude, *latitude) || !Fits(Axis::Longitude, *longitude)) return Outcome::Skip(end);
  return Outcome::Found(Entry(*latitude, t.At(fields[first + 1].first) == U'S', *longitude,
                              t.At(fields[first + 3].first) == U'W'));
}

}  // namespace tarni::position
