// Finding a whole position in pasted text and converting it exactly into the
// ten entry field texts.
//
// The text is percent-decoded and read as code points. Every start position,
// from the first on, is offered to four readers in turn: NMEA sentences, map
// links, labelled values and free-form pairs; the first reading that gives a
// whole position wins. A free-form coordinate may be read in several ways
// (a blank-separated "55 01 30" as degrees, minutes and seconds or as fewer
// components; a lone "s" after seconds as their mark or as south; a comma
// between digits as a decimal comma or as a separator); the readers try
// each, most complete first, and keep the first pair that passes the rules.
#include "tarni/position_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarni {

namespace {

using Text = std::u32string;

constexpr std::uint32_t kHundredthsPerDegree = 360000;
constexpr std::uint32_t kHundredthsPerMinute = 6000;
constexpr std::uint32_t kHundredthsPerSecond = 100;
constexpr std::uint32_t kFactors[3] = {kHundredthsPerDegree, kHundredthsPerMinute, kHundredthsPerSecond};

// ---------------------------------------------------------------------------
// Text preparation.

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Map links carry their commas, slashes and signs as %2C, %2F, %C2%B0...
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// UTF-8 to code points; a byte that does not belong to a well-formed
// sequence becomes U+FFFD.
Text CodePoints(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
    } else if (lead >= 0x80) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong three-byte forms and surrogates are not text.
    if (ok && extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok && extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Characters.

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLatin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsCyrillic(char32_t c) { return c >= 0x0400 && c <= 0x04FF; }
bool IsLetter(char32_t c) { return IsLatin(c) || IsCyrillic(c); }

char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, Ё
  return c;
}

bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F;
}

bool IsMinus(char32_t c) { return c == U'-' || c == 0x2212; }

// ---------------------------------------------------------------------------
// Values.

enum class Axis { None, Latitude, Longitude };

// One coordinate as written: up to three components (degrees, minutes,
// seconds), whole except the last, whose fraction digits are kept apart.
struct Components {
  std::array<std::string, 3> whole;
  int count = 0;
  std::string fraction;
};

// Degrees and minutes packed without a separator ("5501", "08255"): the
// last two whole digits are the minutes.
Components PackedMinutes(const std::string& whole, std::string fraction) {
  const std::size_t split = whole.size() - 2;
  return {{whole.substr(0, split), whole.substr(split)}, 2, std::move(fraction)};
}

// Decimal digits times a small factor, as decimal digits.
std::string MultiplyDigits(const std::string& digits, std::uint32_t factor) {
  std::string out;
  std::uint64_t carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const std::uint64_t value = static_cast<std::uint64_t>(*it - '0') * factor + carry;
    out.push_back(static_cast<char>('0' + value % 10));
    carry = value / 10;
  }
  while (carry) {
    out.push_back(static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return std::string(out.rbegin(), out.rend());
}

std::uint32_t DigitsValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value;
}

// The coordinate in hundredths of a second, rounded to the nearest (a half
// up), exactly. Nothing when degrees have more than three digits or minutes
// or seconds written as such are 60 or more.
std::optional<std::uint32_t> Hundredths(const Components& c) {
  if (c.count < 1 || c.count > 3) return std::nullopt;
  std::uint32_t total = 0;
  for (int i = 0; i < c.count; ++i) {
    const std::string& whole = c.whole[static_cast<std::size_t>(i)];
    if (whole.empty() || whole.size() > (i == 0 ? 3u : 2u)) return std::nullopt;
    const std::uint32_t value = DigitsValue(whole);
    if (i > 0 && value >= 60) return std::nullopt;
    total += value * kFactors[i];
  }
  if (!c.fraction.empty()) {
    // fraction / 10^f * factor = product / 10^f: the digits above the last f
    // are whole hundredths, the first of the last f decides the rounding.
    const std::size_t f = c.fraction.size();
    std::string product = MultiplyDigits(c.fraction, kFactors[c.count - 1]);
    if (product.size() < f + 1) product.insert(0, f + 1 - product.size(), '0');
    const std::size_t split = product.size() - f;
    total += DigitsValue(std::string_view(product).substr(0, split));
    if (product[split] >= '5') ++total;
  }
  return total;
}

std::string Padded(std::uint32_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

CoordinateTexts Texts(std::uint32_t hundredths, std::size_t degreeWidth) {
  const std::uint32_t degrees = hundredths / kHundredthsPerDegree;
  const std::uint32_t rest = hundredths % kHundredthsPerDegree;
  return {Padded(degrees, degreeWidth), Padded(rest / kHundredthsPerMinute, 2),
          Padded(rest % kHundredthsPerMinute / kHundredthsPerSecond, 2), Padded(rest % kHundredthsPerSecond, 2)};
}

// A signed coordinate known to be a latitude or a longitude.
struct Placed {
  std::uint32_t hundredths;
  bool negative;
};

// The fields keep at most 89 and 179 degrees: a position whose rounded
// degrees reach 90 or 180 is not one.
std::optional<EntryTexts> Entry(Placed latitude, Placed longitude) {
  if (latitude.hundredths >= 90 * kHundredthsPerDegree) return std::nullopt;
  if (longitude.hundredths >= 180 * kHundredthsPerDegree) return std::nullopt;
  EntryTexts entry;
  entry.latitude = Texts(latitude.hundredths, static_cast<std::size_t>(RuleOf(Field::LatitudeDegree).width));
  entry.longitude = Texts(longitude.hundredths, static_cast<std::size_t>(RuleOf(Field::LongitudeDegree).width));
  entry.latitudeLetter = std::string(latitude.negative ? kSouth : kNorth);
  entry.longitudeLetter = std::string(longitude.negative ? kWest : kEast);
  return entry;
}

// ---------------------------------------------------------------------------
// Reading.

// A hemisphere mark as read: which axis, and whether it says south or west.
struct Mark {
  Axis axis = Axis::None;
  bool negative = false;
  std::size_t end = 0;
  bool abbreviation = false;  // с.ш. and the like: written after the number only
};

// A free-form coordinate as read, with what counts as evidence that it is
// one.
struct Coordinate {
  Components components;
  Axis axis = Axis::None;  // from a hemisphere mark
  bool markNegative = false;
  bool signNegative = false;
  bool hasSign = false;
  enum class Placement { None, Before, After } placement = Placement::None;
  bool unitMark = false;  // a degree, minute or second mark
  bool needsMark = false;  // the packed tracker forms only count with a letter
  std::size_t end = 0;
  // Nothing when a component is out of range.
};

// One way of reading a number: whole digits and, possibly, fraction digits.
struct Number {
  std::string whole, fraction;
  std::size_t end;
};

enum class Unit { Degree, Minute, Second };

struct Outcome {
  enum class Kind { None, Found, Skip } kind = Kind::None;
  EntryTexts entry;
  std::size_t end = 0;  // Skip: the reader recognised a form there but its values are out of range
};

class Reader {
 public:
  explicit Reader(Text text) : t_(std::move(text)), service_(t_.size(), Service::None) {
    // Each run of non-blank characters, in lower case, is looked at once for
    // the link of a service that writes the longitude first.
    std::size_t from = 0;
    while (from < t_.size()) {
      while (from < t_.size() && IsBlank(t_[from])) ++from;
      std::size_t to = from;
      std::u32string run;
      for (; to < t_.size() && !IsBlank(t_[to]); ++to) run.push_back(Lower(t_[to]));
      const Service service = run.find(U"2gis.") != std::u32string::npos     ? Service::TwoGis
                              : run.find(U"yandex.") != std::u32string::npos ? Service::Yandex
                                                                             : Service::None;
      std::fill(service_.begin() + static_cast<std::ptrdiff_t>(from), service_.begin() + static_cast<std::ptrdiff_t>(to),
                service);
      from = to;
    }
  }

  std::optional<EntryTexts> Find() {
    for (std::size_t p = 0; p < t_.size(); ++p) {
      scan_ = p;
      for (auto read : {&Reader::Nmea, &Reader::Link, &Reader::Labelled, &Reader::FreePair}) {
        const Outcome outcome = (this->*read)(p);
        if (outcome.kind == Outcome::Kind::Found) return outcome.entry;
        if (outcome.kind == Outcome::Kind::Skip) {
          p = outcome.end - 1;
          break;
        }
      }
    }
    return std::nullopt;
  }

 private:
  char32_t At(std::size_t i) const { return i < t_.size() ? t_[i] : 0; }
  char32_t LowerAt(std::size_t i) const { return Lower(At(i)); }

  std::size_t SkipBlanks(std::size_t i) const {
    while (i < t_.size() && IsBlank(t_[i])) ++i;
    return i;
  }

  // The lower-case ASCII or Cyrillic `word` at i, in any case.
  bool WordAt(std::size_t i, std::u32string_view word) const {
    for (std::size_t k = 0; k < word.size(); ++k)
      if (LowerAt(i + k) != word[k]) return false;
    return true;
  }

  std::string Digits(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out.push_back(static_cast<char>(t_[i]));
    return out;
  }

  std::size_t DigitsEnd(std::size_t i) const {
    while (i < t_.size() && IsDigit(t_[i])) ++i;
    return i;
  }

  // --- numbers

  // The readings of a number at i: "55", "30.5", "30,5". A comma between
  // digits may be a decimal comma or a separator, so it gives both readings.
  // A number followed by another ".digits" ("12.05.2023") is none.
  std::vector<Number> Numbers(std::size_t i) const {
    std::vector<Number> out;
    if (!IsDigit(At(i))) return out;
    const std::size_t wholeEnd = DigitsEnd(i);
    const char32_t next = At(wholeEnd);
    const bool point = (next == U'.' || next == U',') && IsDigit(At(wholeEnd + 1));
    if (point) {
      const std::size_t end = DigitsEnd(wholeEnd + 1);
      // "12.05.2023" is no number; after "55.025138" a comma separates.
      const bool continues = (At(end) == U'.' || (At(end) == U',' && next == U',')) && IsDigit(At(end + 1));
      if (!continues) out.push_back({Digits(i, wholeEnd), Digits(wholeEnd + 1, end), end});
      if (next == U',') out.push_back({Digits(i, wholeEnd), {}, wholeEnd});
    } else {
      out.push_back({Digits(i, wholeEnd), {}, wholeEnd});
    }
    return out;
  }

  // --- marks

  // A degree, minute or second mark at i (blanks before it allowed); its end.
  std::optional<std::size_t> UnitMark(std::size_t i, Unit unit) const {
    i = SkipBlanks(i);
    const char32_t c = At(i);
    auto word = [&](std::u32string_view w) -> std::optional<std::size_t> {
      if (!WordAt(i, w) || IsLetter(At(i + w.size()))) return std::nullopt;
      std::size_t end = i + w.size();
      if (At(end) == U'.') ++end;
      return end;
    };
    auto letter = [&](char32_t l) -> std::optional<std::size_t> {
      if (c != l || IsLetter(At(i + 1))) return std::nullopt;
      return i + 1;
    };
    switch (unit) {
      case Unit::Degree:
        if (c == 0x00B0 || c == 0x00BA || c == 0x02DA) return i + 1;
        if (auto end = word(U"град")) return end;
        if (auto end = word(U"гр")) return end;
        return letter(U'd');
      case Unit::Minute:
        if (c == U'\'' || c == 0x2019 || c == 0x2032) {
          // Two of them are a second mark.
          if (At(i + 1) == c) return std::nullopt;
          return i + 1;
        }
        if (auto end = word(U"мин")) return end;
        return letter(U'm');
      case Unit::Second:
        if (c == U'"' || c == 0x201D || c == 0x2033) return i + 1;
        if ((c == U'\'' || c == 0x2019 || c == 0x2032) && At(i + 1) == c) return i + 2;
        if (auto end = word(U"сек")) return end;
        return letter(U's');
    }
    return std::nullopt;
  }

  // A hemisphere mark at i: N S E W, С Ю В З in either case, с.ш. ю.ш. в.д.
  // з.д.; never glued to a following letter.
  std::optional<Mark> HemisphereMark(std::size_t i) const {
    const char32_t c = LowerAt(i);
    struct Letter {
      char32_t letter;
      Axis axis;
      bool negative;
      char32_t second;  // of the abbreviation; 0 for Latin letters
    };
    static constexpr Letter kLetters[] = {
        {U'n', Axis::Latitude, false, 0},   {U's', Axis::Latitude, true, 0},
        {U'e', Axis::Longitude, false, 0},  {U'w', Axis::Longitude, true, 0},
        {U'с', Axis::Latitude, false, U'ш'}, {U'ю', Axis::Latitude, true, U'ш'},
        {U'в', Axis::Longitude, false, U'д'}, {U'з', Axis::Longitude, true, U'д'},
    };
    for (const Letter& l : kLetters) {
      if (c != l.letter) continue;
      if (l.second) {
        std::size_t j = i + 1;
        const bool dot = At(j) == U'.';
        if (dot) j = SkipBlanks(j + 1);
        if (LowerAt(j) == l.second) {
          ++j;
          if (At(j) == U'.') ++j;
          if (!IsLetter(At(j))) return Mark{l.axis, l.negative, j, true};
        }
      }
      if (IsLetter(At(i + 1))) return std::nullopt;
      return Mark{l.axis, l.negative, i + 1, false};
    }
    return std::nullopt;
  }

  // --- free-form coordinates

  // Separators between components: a unit mark, a colon, or blanks.
  std::vector<std::pair<std::size_t, bool>> ComponentSeparators(std::size_t i, Unit unit) const {
    std::vector<std::pair<std::size_t, bool>> out;  // end, whether it was a unit mark
    if (auto end = UnitMark(i, unit)) out.push_back({SkipBlanks(*end), true});
    const std::size_t j = SkipBlanks(i);
    if (unit != Unit::Second && At(j) == U':') out.push_back({SkipBlanks(j + 1), false});
    if (j > i) out.push_back({j, false});
    return out;
  }

  // The ways the numbers at i can be read as one coordinate, most complete
  // first. Each ends after its last number or the unit mark that follows it.
  void Bodies(std::size_t i, const Coordinate& base, std::vector<Coordinate>& out) const {
    auto add = [&](Components components, std::size_t end, Unit last, bool marked) {
      Coordinate c = base;
      c.components = std::move(components);
      c.unitMark = base.unitMark || marked;
      if (auto mark = UnitMark(end, last)) {
        Coordinate withMark = c;
        withMark.unitMark = true;
        withMark.end = *mark;
        out.push_back(withMark);
      }
      c.end = end;
      out.push_back(c);
    };

    Dotted(i, base, out);
    // Only the last component may have a fraction: a fraction ends the
    // reading there.
    for (const Number& degrees : Numbers(i)) {
      if (degrees.fraction.empty()) {
        for (const auto& [afterDegrees, degreeMark] : ComponentSeparators(degrees.end, Unit::Degree)) {
          for (const Number& minutes : Numbers(afterDegrees)) {
            if (minutes.fraction.empty()) {
              for (const auto& [afterMinutes, minuteMark] : ComponentSeparators(minutes.end, Unit::Minute))
                for (const Number& seconds : Numbers(afterMinutes))
                  add({{degrees.whole, minutes.whole, seconds.whole}, 3, seconds.fraction}, seconds.end,
                      Unit::Second, degreeMark || minuteMark);
            }
            add({{degrees.whole, minutes.whole}, 2, minutes.fraction}, minutes.end, Unit::Minute, degreeMark);
          }
        }
      }
      add({{degrees.whole}, 1, degrees.fraction}, degrees.end, Unit::Degree, false);
      Packed(degrees, base, out);
    }
  }

  // Tracker shorthand: degrees and minutes packed without a separator,
  // "5501.5083" or "08255.1667".
  void Packed(const Number& n, const Coordinate& base, std::vector<Coordinate>& out) const {
    if (n.whole.size() < 4 || n.whole.size() > 5) return;
    Coordinate c = base;
    c.components = PackedMinutes(n.whole, n.fraction);
    c.needsMark = true;
    c.end = n.end;
    out.push_back(c);
  }

  // Tracker shorthand: degrees.minutes.seconds with a decimal comma,
  // "55.01.30,5".
  void Dotted(std::size_t i, const Coordinate& base, std::vector<Coordinate>& out) const {
    std::array<std::string, 3> parts;
    std::size_t j = i;
    for (std::size_t k = 0; k < 3; ++k) {
      if (k > 0) {
        if (At(j) != U'.') return;
        ++j;
      }
      const std::size_t end = DigitsEnd(j);
      if (end == j) return;
      parts[k] = Digits(j, end);
      j = end;
    }
    std::string fraction;
    if ((At(j) == U',' || At(j) == U'.') && IsDigit(At(j + 1))) {
      const std::size_t end = DigitsEnd(j + 1);
      fraction = Digits(j + 1, end);
      j = end;
    }
    if ((At(j) == U'.' || At(j) == U',') && IsDigit(At(j + 1))) return;
    Coordinate c = base;
    c.components = {parts, 3, fraction};
    c.needsMark = true;
    c.end = j;
    out.push_back(c);
  }

  // Every reading of one coordinate starting at i, with its hemisphere mark
  // before or after, or its sign; out-of-range readings included, so that a
  // position written wrongly is not read again from its middle. Kept for
  // the positions ahead of the scan, where the second coordinate of one
  // start is the first of a later one.
  const std::vector<Coordinate>& Coordinates(std::size_t i) const {
    while (!readings_.empty() && readings_.begin()->first < scan_) readings_.erase(readings_.begin());
    auto found = readings_.find(i);
    if (found == readings_.end()) found = readings_.emplace(i, ReadCoordinates(i)).first;
    return found->second;
  }

  std::vector<Coordinate> ReadCoordinates(std::size_t i) const {
    std::vector<Coordinate> bodies;
    Coordinate base;
    if (auto mark = HemisphereMark(i); mark && !mark->abbreviation) {
      base.axis = mark->axis;
      base.markNegative = mark->negative;
      base.placement = Coordinate::Placement::Before;
      std::size_t j = SkipBlanks(mark->end);
      if (At(j) == U':') j = SkipBlanks(j + 1);
      if (IsDigit(At(j))) Bodies(j, base, bodies);
    } else if ((IsMinus(At(i)) || At(i) == U'+') && IsDigit(At(i + 1))) {
      base.hasSign = true;
      base.signNegative = IsMinus(At(i));
      Bodies(i + 1, base, bodies);
    } else if (IsDigit(At(i))) {
      Bodies(i, base, bodies);
    }

    std::vector<Coordinate> out;
    for (Coordinate& c : bodies) {
      if (c.placement == Coordinate::Placement::None) {
        if (auto mark = HemisphereMark(SkipBlanks(c.end))) {
          Coordinate after = c;
          after.axis = mark->axis;
          after.markNegative = mark->negative;
          after.placement = Coordinate::Placement::After;
          after.end = mark->end;
          out.push_back(after);
        }
      }
      out.push_back(c);
    }
    return out;
  }

  // Sign and mark agree, a packed form has its letter.
  static bool Consistent(const Coordinate& c) {
    if (c.needsMark && c.axis == Axis::None) return false;
    if (c.signNegative && c.axis != Axis::None && !c.markNegative) return false;
    return true;
  }

  static bool Negative(const Coordinate& c) { return c.signNegative || c.markNegative; }

  // The position of a latitude and a longitude; nothing when a value is out
  // of range.
  static std::optional<EntryTexts> Position(const Coordinate& latitude, const Coordinate& longitude) {
    const auto lat = Hundredths(latitude.components), lon = Hundredths(longitude.components);
    if (!lat || !lon) return std::nullopt;
    return Entry({*lat, Negative(latitude)}, {*lon, Negative(longitude)});
  }

  // Whether two free-form coordinates form a pair, and which is the
  // latitude: the first unless the marks say otherwise.
  static std::optional<std::pair<const Coordinate*, const Coordinate*>> Pair(const Coordinate& first,
                                                                             const Coordinate& second) {
    if (!Consistent(first) || !Consistent(second)) return std::nullopt;
    if (first.axis == Axis::None && second.axis == Axis::None) return std::pair{&first, &second};
    if (first.axis == Axis::None || second.axis == Axis::None || first.axis == second.axis) return std::nullopt;
    if (first.placement != second.placement) return std::nullopt;
    if (first.axis == Axis::Latitude) return std::pair{&first, &second};
    return std::pair{&second, &first};
  }

  // A free-form coordinate must show that it is one: a unit mark, a
  // hemisphere mark, or a fraction; a bare decimal degree needs at least
  // three decimals (times and prices have two).
  static bool Evident(const Coordinate& c) {
    if (c.unitMark || c.axis != Axis::None) return true;
    if (c.components.fraction.empty()) return false;
    return c.components.count > 1 || c.components.fraction.size() >= 3;
  }

  // Where a free-form coordinate may start: not inside a word or a number.
  bool FreeStart(std::size_t p) const {
    const char32_t before = p > 0 ? t_[p - 1] : 0;
    if (IsLetter(before) || IsDigit(before)) return false;
    if ((before == U'.' || before == U',') && p > 1 && IsDigit(t_[p - 2])) return false;
    return true;
  }

  // Separators between the two coordinates of a pair: blanks with at most
  // one comma or semicolon; '+' stands for a blank in links. Empty only
  // where a hemisphere letter ends the first or begins the second
  // ("55.02N82.91E", "N55.02E82.91").
  std::optional<std::size_t> PairSeparator(const Coordinate& first) const {
    const std::size_t i = first.end;
    std::size_t j = i;
    bool punctuation = false;
    while (j < t_.size()) {
      const char32_t c = t_[j];
      if (IsBlank(c) || c == U'+') {
        ++j;
      } else if ((c == U',' || c == U';') && !punctuation) {
        punctuation = true;
        ++j;
      } else {
        break;
      }
    }
    if (j == i && first.placement != Coordinate::Placement::After &&
        !(first.placement == Coordinate::Placement::Before && IsLetter(At(i))))
      return std::nullopt;
    // A '+' just before the digits is the second coordinate's sign.
    if (j > i && t_[j - 1] == U'+' && IsDigit(At(j))) --j;
    return j;
  }

  Outcome FreePair(std::size_t p) const {
    const char32_t c = At(p);
    if (!IsDigit(c) && !IsMinus(c) && c != U'+' && !IsLetter(c)) return {};
    if (!FreeStart(p) || LongitudeFirst(p)) return {};
    // A pair written here whose values are out of range is not a position,
    // and no part of it starts one.
    std::size_t written = 0;
    for (const Coordinate& first : Coordinates(p)) {
      if (!Evident(first)) continue;
      const auto separator = PairSeparator(first);
      if (!separator) continue;
      for (const Coordinate& second : Coordinates(*separator)) {
        if (!Evident(second)) continue;
        const auto pair = Pair(first, second);
        if (!pair) continue;
        if (auto entry = Position(*pair->first, *pair->second)) return {Outcome::Kind::Found, *entry, 0};
        written = std::max(written, second.end);
      }
    }
    if (written) return {Outcome::Kind::Skip, {}, written};
    return {};
  }

  // --- labelled values

  // "lat", "Широта" and the like at i, followed by an optional ':' or '=';
  // the axis and where the value starts.
  std::optional<std::pair<Axis, std::size_t>> Label(std::size_t i) const {
    if (i > 0 && IsLetter(t_[i - 1])) return std::nullopt;
    struct Name {
      std::u32string_view word;
      Axis axis;
    };
    static constexpr Name kNames[] = {
        {U"latitude", Axis::Latitude},   {U"mlat", Axis::Latitude},       {U"lat", Axis::Latitude},
        {U"широта", Axis::Latitude},     {U"longitude", Axis::Longitude}, {U"mlon", Axis::Longitude},
        {U"long", Axis::Longitude},      {U"lon", Axis::Longitude},       {U"lng", Axis::Longitude},
        {U"долгота", Axis::Longitude},
    };
    for (const Name& name : kNames) {
      if (!WordAt(i, name.word) || IsLetter(At(i + name.word.size()))) continue;
      std::size_t j = SkipBlanks(i + name.word.size());
      if (At(j) == U':' || At(j) == U'=') j = SkipBlanks(j + 1);
      return std::pair{name.axis, j};
    }
    return std::nullopt;
  }

  // A coordinate after its label: its own mark, if any, must agree.
  std::vector<Coordinate> LabelledValues(std::size_t i, Axis axis) const {
    std::vector<Coordinate> out;
    for (const Coordinate& c : Coordinates(i))
      if ((c.axis == Axis::None || c.axis == axis) && Consistent(c)) out.push_back(c);
    return out;
  }

  Outcome Labelled(std::size_t p) const {
    if (!IsLetter(At(p)) || LongitudeFirst(p)) return {};
    const auto first = Label(p);
    if (!first) return {};
    std::size_t written = 0;
    for (const Coordinate& a : LabelledValues(first->second, first->first)) {
      std::size_t j = a.end;
      while (j < t_.size() && (IsBlank(t_[j]) || t_[j] == U',' || t_[j] == U';' || t_[j] == U'&')) ++j;
      const auto second = Label(j);
      if (!second || second->first == first->first) continue;
      for (const Coordinate& b : LabelledValues(second->second, second->first)) {
        const Coordinate& latitude = first->first == Axis::Latitude ? a : b;
        const Coordinate& longitude = first->first == Axis::Latitude ? b : a;
        if (auto entry = Position(latitude, longitude)) return {Outcome::Kind::Found, *entry, 0};
        written = std::max(written, b.end);
      }
    }
    if (written) return {Outcome::Kind::Skip, {}, written};
    return {};
  }

  // --- map links

  // A signed decimal number as links write it: "-33.86", "82.919444".
  std::optional<std::pair<Coordinate, std::size_t>> LinkNumber(std::size_t i) const {
    Coordinate c;
    if (IsMinus(At(i)) || At(i) == U'+') {
      c.hasSign = true;
      c.signNegative = IsMinus(At(i));
      ++i;
    }
    const std::size_t wholeEnd = DigitsEnd(i);
    if (wholeEnd == i) return std::nullopt;
    std::size_t end = wholeEnd;
    std::string fraction;
    if (At(end) == U'.' && IsDigit(At(end + 1))) {
      end = DigitsEnd(end + 1);
      fraction = Digits(wholeEnd + 1, end);
    }
    c.components = {{Digits(i, wholeEnd)}, 1, fraction};
    return std::pair{c, end};
  }

  // Two link numbers with a separator between them (',' and blanks or '+'
  // after it, or '/'); where the pair ends.
  struct LinkPair {
    Coordinate a, b;
    std::size_t end;
  };
  std::optional<LinkPair> LinkNumbers(std::size_t i, char32_t separator) const {
    const auto a = LinkNumber(i);
    if (!a || At(a->second) != separator) return std::nullopt;
    std::size_t j = a->second + 1;
    while (separator == U',' && (IsBlank(At(j)) || (At(j) == U'+' && !IsDigit(At(j + 1))))) ++j;
    const auto b = LinkNumber(j);
    if (!b || IsDigit(At(b->second))) return std::nullopt;
    return LinkPair{a->first, b->first, b->second};
  }

  // Inside a link of a service that writes the longitude first: only its
  // own keys are read there, never a free-form pair that would take it for
  // the latitude.
  bool LongitudeFirst(std::size_t p) const { return service_[p] != Service::None; }

  Outcome Link(std::size_t p) const {
    const char32_t before = p > 0 ? t_[p - 1] : 0;
    const bool queryKey = before == U'?' || before == U'&' || before == U'#' || before == U';';
    struct Key {
      std::u32string_view key;
      bool query;  // only as a parameter of a link
      enum class Order { LatLon, LonLat, GoogleOrYandex, TwoGis, OsmMap } order;
    };
    static constexpr Key kKeys[] = {
        {U"geo:", false, Key::Order::LatLon},         {U"q=", true, Key::Order::LatLon},
        {U"query=", true, Key::Order::LatLon},        {U"ll=", true, Key::Order::GoogleOrYandex},
        {U"pt=", true, Key::Order::LonLat},           {U"m=", true, Key::Order::TwoGis},
        {U"#map=", false, Key::Order::OsmMap},        {U"/@", false, Key::Order::LatLon},
        {U"whatshere[point]=", true, Key::Order::LonLat},
    };
    for (const Key& key : kKeys) {
      if (!WordAt(p, key.key)) continue;
      if (key.query && !queryKey) continue;
      if (key.key == U"geo:" && IsLetter(before)) continue;
      std::size_t i = p + key.key.size();
      bool lonFirst = key.order == Key::Order::LonLat;
      if (key.order == Key::Order::GoogleOrYandex) {
        lonFirst = LongitudeFirst(p);
      } else if (key.order == Key::Order::TwoGis) {
        if (service_[p] != Service::TwoGis) continue;
        lonFirst = true;
      } else if (key.order == Key::Order::OsmMap) {
        // zoom/LAT/LON
        const std::size_t zoomEnd = DigitsEnd(i);
        if (zoomEnd == i || At(zoomEnd) != U'/') continue;
        i = zoomEnd + 1;
      }
      const auto pair = LinkNumbers(i, key.order == Key::Order::OsmMap ? U'/' : U',');
      if (!pair) continue;
      const Coordinate& latitude = lonFirst ? pair->b : pair->a;
      const Coordinate& longitude = lonFirst ? pair->a : pair->b;
      const auto entry = Position(latitude, longitude);
      // Out of range: the numbers belong to the link and are not read again
      // in another order.
      if (!entry) return {Outcome::Kind::Skip, {}, pair->end};
      return {Outcome::Kind::Found, *entry, 0};
    }
    return {};
  }

  // --- NMEA sentences

  // "$GPRMC,time,status,lat,N,lon,E,..." or "$GPGGA,time,lat,N,lon,E,...",
  // any talker, with or without the '$'.
  Outcome Nmea(std::size_t p) const {
    std::size_t i = p;
    if (At(i) == U'$') ++i;
    else if (p > 0 && (IsLetter(t_[p - 1]) || IsDigit(t_[p - 1]))) return {};
    auto upper = [](char32_t c) { return c >= U'A' && c <= U'Z'; };
    if (!upper(At(i)) || !upper(At(i + 1))) return {};
    auto exact = [&](std::u32string_view word) { return t_.compare(i + 2, word.size(), word) == 0; };
    if (i + 5 >= t_.size()) return {};
    // Fields before the latitude: the time, and in RMC the status.
    int skip = 0;
    if (exact(U"RMC")) skip = 2;
    else if (exact(U"GGA")) skip = 1;
    else return {};
    if (At(i + 5) != U',') return {};
    // The fields up to the checksum or the end of the sentence.
    std::vector<std::pair<std::size_t, std::size_t>> fields;
    std::size_t j = i + 6, start = j;
    while (true) {
      const char32_t c = At(j);
      if (c == U',' || c == U'*' || c == 0 || IsBlank(c)) {
        fields.push_back({start, j});
        if (c != U',') break;
        start = j + 1;
      }
      ++j;
    }
    const Outcome skipped{Outcome::Kind::Skip, {}, j};
    const std::size_t first = static_cast<std::size_t>(skip);
    if (fields.size() < first + 4) return skipped;
    auto packed = [&](std::pair<std::size_t, std::size_t> field) -> std::optional<std::uint32_t> {
      const auto [from, to] = field;
      const std::size_t wholeEnd = DigitsEnd(from);
      const std::size_t digits = wholeEnd - from;
      if (digits < 3 || digits > 5) return std::nullopt;
      std::string fraction;
      if (wholeEnd < to) {
        if (At(wholeEnd) != U'.' || DigitsEnd(wholeEnd + 1) != to) return std::nullopt;
        fraction = Digits(wholeEnd + 1, to);
      }
      return Hundredths(PackedMinutes(Digits(from, wholeEnd), std::move(fraction)));
    };
    auto letter = [&](std::pair<std::size_t, std::size_t> field, char32_t positive,
                      char32_t negative) -> std::optional<bool> {
      if (field.second != field.first + 1) return std::nullopt;
      const char32_t c = At(field.first);
      if (c == positive) return false;
      if (c == negative) return true;
      return std::nullopt;
    };
    const auto lat = packed(fields[first]);
    const auto south = letter(fields[first + 1], U'N', U'S');
    const auto lon = packed(fields[first + 2]);
    const auto west = letter(fields[first + 3], U'E', U'W');
    if (!lat || !south || !lon || !west) return skipped;
    const auto entry = Entry({*lat, *south}, {*lon, *west});
    if (!entry) return skipped;
    return {Outcome::Kind::Found, *entry, 0};
  }

  Text t_;
  // Yandex and 2GIS write the longitude first.
  enum class Service : unsigned char { None, Yandex, TwoGis };
  // The service whose link each character belongs to.
  std::vector<Service> service_;
  std::size_t scan_ = 0;
  mutable std::map<std::size_t, std::vector<Coordinate>> readings_;
};

}  // namespace

std::optional<EntryTexts> FindPosition(std::string_view text) {
  return Reader(CodePoints(PercentDecoded(text.substr(0, kPositionSearchBytes)))).Find();
}

}  // namespace tarni
