// The reading of one coordinate. Only the separator styles and their marks
// live here; which readings make a position is the pairing rules' part.
#include "position/coordinate.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "position/fixed_list.h"

namespace tarni::position {

namespace {

// --- unit marks

enum class Unit { Degree, Minute, Second };

struct UnitWord {
  std::u32string_view text;
  Unit unit;
};

// Longest first where one begins another ("''" before "'", "deg" before
// "d"). Letters are matched in any case and never glued to a following
// letter.
constexpr UnitWord kUnitMarks[] = {
    {U"°", Unit::Degree},       {U"º", Unit::Degree},        {U"˚", Unit::Degree},
    {U"degrees", Unit::Degree}, {U"degree", Unit::Degree},   {U"deg", Unit::Degree},
    {U"d", Unit::Degree},       {U"градусов", Unit::Degree}, {U"градуса", Unit::Degree},
    {U"градус", Unit::Degree},  {U"град", Unit::Degree},     {U"гр", Unit::Degree},
    {U"''", Unit::Second},      {U"’’", Unit::Second},       {U"′′", Unit::Second},
    {U"\"", Unit::Second},      {U"”", Unit::Second},        {U"″", Unit::Second},
    {U"seconds", Unit::Second}, {U"second", Unit::Second},   {U"sec", Unit::Second},
    {U"s", Unit::Second},       {U"секунды", Unit::Second},  {U"секунд", Unit::Second},
    {U"сек", Unit::Second},     {U"'", Unit::Minute},        {U"’", Unit::Minute},
    {U"′", Unit::Minute},       {U"minutes", Unit::Minute},  {U"minute", Unit::Minute},
    {U"min", Unit::Minute},     {U"m", Unit::Minute},        {U"минуты", Unit::Minute},
    {U"минут", Unit::Minute},   {U"мин", Unit::Minute},
};

struct FoundUnit {
  Unit unit;
  std::size_t end;
  bool letter;  // a lone letter: d, m or s
};

// A unit mark at i, or after spaces at i when it is not a lone letter.
std::optional<FoundUnit> UnitMarkAt(const TextView& t, std::size_t i) {
  static constexpr CharSet kFirsts(U"°º˚dгs'’′\"”″mсм");
  const std::size_t spaced = t.SkipSpaces(i);
  for (const std::size_t at : {i, spaced}) {
    if (kFirsts.Has(t.LowerAt(at))) {
      for (const UnitWord& mark : kUnitMarks) {
        const bool word = IsLetter(mark.text[0]);
        if (!(word ? t.WholeWordAt(at, mark.text) : t.WordAt(at, mark.text))) continue;
        const bool lone = mark.text.size() == 1 && word;
        if (lone && at != i) continue;
        std::size_t end = at + mark.text.size();
        // "гр.", "мин.": the abbreviation's dot, not a decimal point.
        if (word && !lone && t.At(end) == U'.' && !IsDigit(t.At(end + 1))) ++end;
        return FoundUnit{mark.unit, end, lone};
      }
    }
    if (spaced == i) break;
  }
  return std::nullopt;
}

// --- hemisphere marks

struct HemisphereLetter {
  char32_t letter;
  Axis axis;
  bool negative;
  char32_t second;  // of the Russian abbreviation (с.ш.); 0 for Latin letters
};

constexpr HemisphereLetter kLetters[] = {
    {U'n', Axis::Latitude, false, 0},    {U's', Axis::Latitude, true, 0},     {U'e', Axis::Longitude, false, 0},
    {U'w', Axis::Longitude, true, 0},    {U'с', Axis::Latitude, false, U'ш'}, {U'ю', Axis::Latitude, true, U'ш'},
    {U'в', Axis::Longitude, false, U'д'}, {U'з', Axis::Longitude, true, U'д'},
};

struct HemisphereWords {
  std::u32string_view words;  // blank-separated
  Axis axis;
  bool negative;
};

constexpr HemisphereWords kWords[] = {
    {U"северной широты", Axis::Latitude, false},   {U"северная широта", Axis::Latitude, false},
    {U"южной широты", Axis::Latitude, true},       {U"южная широта", Axis::Latitude, true},
    {U"восточной долготы", Axis::Longitude, false}, {U"восточная долгота", Axis::Longitude, false},
    {U"западной долготы", Axis::Longitude, true},   {U"западная долгота", Axis::Longitude, true},
    {U"north", Axis::Latitude, false},             {U"south", Axis::Latitude, true},
    {U"east", Axis::Longitude, false},             {U"west", Axis::Longitude, true},
};

std::optional<Mark> LetterAt(const TextView& t, std::size_t i) {
  const char32_t c = t.LowerAt(i);
  for (const HemisphereLetter& l : kLetters)
    if (c == l.letter && !IsLetter(t.At(i + 1))) return Mark{l.axis, l.negative, i + 1};
  return std::nullopt;
}

// "с.ш.", "с. ш.", "сш", "в.д."...
std::optional<Mark> AbbreviationAt(const TextView& t, std::size_t i) {
  const char32_t c = t.LowerAt(i);
  for (const HemisphereLetter& l : kLetters) {
    if (!l.second || c != l.letter) continue;
    std::size_t j = i + 1;
    if (t.At(j) == U'.') j = t.SkipSpaces(j + 1);
    if (t.LowerAt(j) != l.second) return std::nullopt;
    ++j;
    if (t.At(j) == U'.') ++j;
    if (IsLetter(t.At(j))) return std::nullopt;
    return Mark{l.axis, l.negative, j};
  }
  return std::nullopt;
}

std::optional<Mark> WordsAt(const TextView& t, std::size_t i) {
  for (const HemisphereWords& w : kWords) {
    std::size_t j = i;
    std::u32string_view rest = w.words;
    bool ok = true;
    while (ok && !rest.empty()) {
      const std::size_t blank = rest.find(U' ');
      const std::u32string_view word = rest.substr(0, blank);
      ok = t.WholeWordAt(j, word);
      j += word.size();
      rest = blank == std::u32string_view::npos ? std::u32string_view{} : rest.substr(blank + 1);
      if (ok && !rest.empty()) {
        const std::size_t next = t.SkipSpaces(j);
        ok = next > j;
        j = next;
      }
    }
    if (ok) return Mark{w.axis, w.negative, j};
  }
  return std::nullopt;
}

// --- numbers

// Blanks inside one coordinate: spaces, never a tab or a line break (a
// spreadsheet's cells and a message's lines are apart).
std::size_t SkipGaps(const TextView& t, std::size_t i) {
  while (IsSpace(t.At(i)) && t.At(i) != U'\t') ++i;
  return i;
}

// One way of reading a number: whole digits and, possibly, fraction digits.
struct Number {
  std::uint32_t whole;
  std::size_t digits;
  std::u32string_view fraction;
  std::size_t end;
};

// At most two readings of one number.
class NumberReadings {
 public:
  void clear() { size_ = 0; }
  void push_back(const Number& n) { items_[size_++] = n; }
  const Number* begin() const { return items_; }
  const Number* end() const { return items_ + size_; }

 private:
  Number items_[2];
  std::size_t size_ = 0;
};

// The readings of a number at i: "55", "30.5", "30,5". A comma between
// digits may be a decimal comma or a separator, so it gives both readings.
// A number followed by another ".digits" ("12.05.2023") is none.
void Numbers(const TextView& t, std::size_t i, NumberReadings& out) {
  out.clear();
  if (!IsDigit(t.At(i))) return;
  const std::size_t wholeEnd = t.DigitsEnd(i);
  const std::uint32_t whole = t.Value(i, wholeEnd);
  const char32_t next = t.At(wholeEnd);
  if ((next == U'.' || next == U',') && IsDigit(t.At(wholeEnd + 1))) {
    const std::size_t end = t.DigitsEnd(wholeEnd + 1);
    // "12.05.2023" is no number; after "55.025138" a comma separates.
    const bool continues = (t.At(end) == U'.' || (t.At(end) == U',' && next == U',')) && IsDigit(t.At(end + 1));
    if (!continues) out.push_back({whole, wholeEnd - i, t.Span(wholeEnd + 1, end), end});
    if (next == U',') out.push_back({whole, wholeEnd - i, {}, wholeEnd});
  } else {
    out.push_back({whole, wholeEnd - i, {}, wholeEnd});
  }
}

Components Parts(std::initializer_list<const Number*> numbers) {
  Components c;
  for (const Number* n : numbers) {
    c.Add(n->whole, n->digits);
    c.fraction = n->fraction;
  }
  return c;
}

// --- bodies: the numbers of one coordinate in one separator style

struct Body {
  Components components;
  Style style;
  bool unitMarked;
  bool needsLetter;
  std::size_t end;
};

// The readings of one place's numbers: 18 at most (the dotted and the hyphen
// reading, and up to 8 for each of a number's two readings), on the stack.
using BodyList = FixedList<Body, 48>;

void Add(BodyList& out, Components components, Style style, bool marked, std::size_t end) {
  out.push_back({std::move(components), style, marked, false, end});
}

// "55°01'30.5"", "55 гр. 01 мин. 30,5 сек.", "55d01m30.5s", "55.025138°": each
// component but the last carries its own unit's mark; the last may omit it
// unless another unit's mark follows.
void UnitBodies(const TextView& t, const Number& degrees, BodyList& out) {
  const auto degreeMark = UnitMarkAt(t, degrees.end);
  if (!degreeMark || degreeMark->unit != Unit::Degree) return;
  const std::size_t before = out.size();
  if (degrees.fraction.empty()) {
    NumberReadings minutes, seconds;
    Numbers(t, SkipGaps(t, degreeMark->end), minutes);
    for (const Number& m : minutes) {
      const auto minuteMark = UnitMarkAt(t, m.end);
      if (minuteMark && minuteMark->unit != Unit::Minute) continue;
      if (!minuteMark) {
        Add(out, Parts({&degrees, &m}), Style::Units, true, m.end);
        continue;
      }
      const std::size_t dm = out.size();
      if (m.fraction.empty()) {
        Numbers(t, SkipGaps(t, minuteMark->end), seconds);
        for (const Number& s : seconds) {
          const auto secondMark = UnitMarkAt(t, s.end);
          if (secondMark && secondMark->unit != Unit::Second) continue;
          if (secondMark)
            Add(out, Parts({&degrees, &m, &s}), Style::Units, true, secondMark->end);
          // A lone "s" may be south rather than the seconds' mark.
          if (!secondMark || secondMark->letter)
            Add(out, Parts({&degrees, &m, &s}), Style::Units, true, s.end);
        }
      }
      if (out.size() == dm) Add(out, Parts({&degrees, &m}), Style::Units, true, minuteMark->end);
    }
  }
  if (out.size() == before) Add(out, Parts({&degrees}), Style::Units, true, degreeMark->end);
}

// "55:01:30.5": as many components as there are colons.
void ColonBodies(const TextView& t, const Number& degrees, BodyList& out) {
  if (!degrees.fraction.empty() || t.At(degrees.end) != U':' || !IsDigit(t.At(degrees.end + 1))) return;
  NumberReadings minutes, seconds;
  Numbers(t, degrees.end + 1, minutes);
  for (const Number& m : minutes) {
    if (m.fraction.empty() && t.At(m.end) == U':' && IsDigit(t.At(m.end + 1))) {
      Numbers(t, m.end + 1, seconds);
      for (const Number& s : seconds)
        Add(out, Parts({&degrees, &m, &s}), Style::Colon, false, s.end);
    } else {
      Add(out, Parts({&degrees, &m}), Style::Colon, false, m.end);
    }
  }
}

// "55 01 30.5", "55 01.5083": spaces may also part two coordinates, so every
// count of components is a reading.
void SpaceBodies(const TextView& t, const Number& degrees, BodyList& out) {
  if (!degrees.fraction.empty()) return;
  const std::size_t afterDegrees = SkipGaps(t, degrees.end);
  if (afterDegrees == degrees.end) return;
  NumberReadings minutes, seconds;
  Numbers(t, afterDegrees, minutes);
  for (const Number& m : minutes) {
    const std::size_t afterMinutes = SkipGaps(t, m.end);
    if (m.fraction.empty() && afterMinutes > m.end) {
      Numbers(t, afterMinutes, seconds);
      for (const Number& s : seconds)
        Add(out, Parts({&degrees, &m, &s}), Style::Spaces, false, s.end);
    }
    Add(out, Parts({&degrees, &m}), Style::Spaces, false, m.end);
  }
}

// Tracker shorthand "55.01.30,5": degrees, minutes and seconds between dots.
void DottedBody(const TextView& t, std::size_t i, BodyList& out) {
  Components c;
  std::size_t j = i;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (t.At(j) != U'.') return;
      ++j;
    }
    const std::size_t end = t.DigitsEnd(j);
    if (end == j) return;
    c.Add(t.Value(j, end), end - j);
    j = end;
  }
  if ((t.At(j) == U',' || t.At(j) == U'.') && IsDigit(t.At(j + 1))) {
    const std::size_t end = t.DigitsEnd(j + 1);
    c.fraction = t.Span(j + 1, end);
    j = end;
  }
  if ((t.At(j) == U'.' || t.At(j) == U',') && IsDigit(t.At(j + 1))) return;
  out.push_back({c, Style::Dotted, false, true, j});
}

// The maritime "55-01.508N": degrees and minutes (and seconds) between
// hyphens.
void HyphenBody(const TextView& t, std::size_t i, BodyList& out) {
  Components c;
  std::size_t j = t.DigitsEnd(i);
  c.Add(t.Value(i, j), j - i);
  while (c.count < 3 && t.At(j) == U'-' && IsDigit(t.At(j + 1))) {
    const std::size_t end = t.DigitsEnd(j + 1);
    c.Add(t.Value(j + 1, end), end - j - 1);
    j = end;
  }
  if (c.count < 2) return;
  if ((t.At(j) == U'.' || t.At(j) == U',') && IsDigit(t.At(j + 1))) {
    const std::size_t end = t.DigitsEnd(j + 1);
    c.fraction = t.Span(j + 1, end);
    j = end;
  }
  out.push_back({c, Style::Hyphen, false, true, j});
}

// Tracker shorthand "5501.5083", "08255.1667": degrees and minutes packed.
void PackedBody(const Number& n, BodyList& out) {
  if (n.digits < 4 || n.digits > 5) return;
  out.push_back({PackedMinutes(n.whole, n.digits, n.fraction), Style::Packed, false, true, n.end});
}

void Bodies(const TextView& t, std::size_t i, BodyList& out) {
  DottedBody(t, i, out);
  HyphenBody(t, i, out);
  NumberReadings numbers;
  Numbers(t, i, numbers);
  for (const Number& n : numbers) {
    const std::size_t before = out.size();
    UnitBodies(t, n, out);
    if (out.size() > before) continue;  // a degree mark decides the style
    ColonBodies(t, n, out);
    if (out.size() > before) continue;
    SpaceBodies(t, n, out);
    Add(out, Parts({&n}), Style::Single, false, n.end);
    PackedBody(n, out);
  }
}

bool IsQuoteMark(char32_t c) { return c == U'"' || c == U'\''; }

// Degrees of at most three digits, minutes and seconds of at most two.
bool Digitwise(const Components& c) {
  for (int i = 0; i < c.count; ++i)
    if (c.digits[static_cast<std::size_t>(i)] > (i == 0 ? 3 : 2)) return false;
  return true;
}

// A reading ends where its number does, not before more of it or a word:
// "55.03km", "09:41", "12/05", "3 55.030214°".
bool EndsWhole(const TextView& t, const Body& body) {
  const char32_t c = t.At(body.end);
  if (IsDigit(c)) return false;
  if ((c == U'.' || c == U':' || c == U'/' || c == U'-') && IsDigit(t.At(body.end + 1))) return false;
  if (IsLetter(c)) return MarkAfter(t, body.end).has_value();
  // "3 55.030214°": the mark makes the reading longer or no coordinate. A
  // quote after a lone number is a quote (lat="55.03").
  if (body.unitMarked || IsQuoteMark(c)) return true;
  const auto unit = UnitMarkAt(t, body.end);
  return !unit || unit->letter;
}

}  // namespace

std::optional<Mark> MarkBefore(const TextView& t, std::size_t i) { return LetterAt(t, i); }

std::optional<Mark> MarkAfter(const TextView& t, std::size_t i) {
  static constexpr CharSet kFirsts(U"nsewсювз");
  if (!kFirsts.Has(t.LowerAt(i))) return std::nullopt;
  if (auto words = WordsAt(t, i)) return words;
  if (auto abbreviation = AbbreviationAt(t, i)) return abbreviation;
  return LetterAt(t, i);
}

bool Coordinate::Valid() const {
  if (!hundredths) return false;
  if (needsLetter && axis == Axis::None) return false;
  if (minus && axis != Axis::None && !markNegative) return false;
  return Fits(axis, *hundredths);
}

bool Coordinate::Evident() const {
  if (unitMarked || axis != Axis::None) return true;
  if (components.fraction.empty()) return false;
  return components.count > 1 || components.fraction.size() >= 3;
}

std::vector<Coordinate> ReadCoordinates(const TextView& t, std::size_t i) {
  std::vector<Coordinate> out;
  ReadCoordinates(t, i, out);
  return out;
}

void ReadCoordinates(const TextView& t, std::size_t i, std::vector<Coordinate>& out) {
  out.clear();
  Coordinate base;
  std::size_t j = i;
  if (const auto mark = MarkBefore(t, i)) {
    base.axis = mark->axis;
    base.markNegative = mark->negative;
    base.placement = Placement::Before;
    j = SkipGaps(t, mark->end);
    if (t.At(j) == U':') j = SkipGaps(t, j + 1);
  }
  if (IsSign(t.At(j)) && IsDigit(t.At(j + 1))) {
    base.minus = IsMinus(t.At(j));
    ++j;
  }
  if (!IsDigit(t.At(j))) return;
  BodyList bodies;
  Bodies(t, j, bodies);
  if (bodies.overflowed()) return;  // no reading rather than some of them
  for (Body& body : bodies) {
    if (!EndsWhole(t, body)) continue;
    // Blanks and colons also part other numbers: a phone number or a year
    // before them is no degrees ("89131234567 55.03 с.ш.").
    if ((body.style == Style::Spaces || body.style == Style::Colon) && !Digitwise(body.components)) continue;
    Coordinate c = base;
    c.components = std::move(body.components);
    c.style = body.style;
    c.unitMarked = body.unitMarked;
    c.needsLetter = body.needsLetter;
    c.end = body.end;
    c.hundredths = Hundredths(c.components);
    if (base.placement == Placement::None) {
      // A letter apart from the number and right before digits marks the
      // next coordinate ("… 42 S16.15 W15.40").
      const std::size_t k = SkipGaps(t, c.end);
      const auto mark = MarkAfter(t, k);
      if (mark && !(k > c.end && mark->end == k + 1 && (IsDigit(t.At(k + 1)) || IsSign(t.At(k + 1))))) {
        Coordinate marked = c;
        marked.axis = mark->axis;
        marked.markNegative = mark->negative;
        marked.placement = Placement::After;
        marked.end = mark->end;
        out.push_back(marked);
      }
    }
    out.push_back(std::move(c));
  }
  // Longest first, in reading order among equals (a handful of readings).
  for (std::size_t k = 1; k < out.size(); ++k)
    for (std::size_t m = k; m > 0 && out[m - 1].end < out[m].end; --m) std::swap(out[m - 1], out[m]);
}

bool FreeStart(const TextView& t, std::size_t i) {
  const char32_t c = t.At(i);
  if (!IsDigit(c) && !IsLetter(c) && !(IsSign(c) && IsDigit(t.At(i + 1)))) return false;
  const char32_t before = t.Before(i);
  if (IsLetter(before) || IsDigit(before)) return false;
  // The minus or plus before the digits starts the number itself.
  if (IsSign(before) && IsDigit(c)) return false;
  // Not from the middle of "09:41", "55°01'", "2024/05", "123-45".
  static constexpr CharSet kJoiners(U".:/-−+°º˚'’′\"”″");
  if (i >= 2 && kJoiners.Has(before) && IsDigit(t.At(i - 2))) return false;
  return true;
}

}  // namespace tarni::position
