// Field normalisation, hemisphere letters and the coordinate value.
#include "tarni/coordinates.h"

#include <cctype>
#include <charconv>

namespace tarni {

namespace {

// Indexed by the numeric value of Field in RuleOf, so the rows must stay in the enum's order: four
// latitude fields, then four longitude fields. The last column names another field, each row
// pointing to the following one and the last back to the first. A row with nullopt has no upper
// limit, so NormaliseField never lowers a hundredths value.
constexpr std::array<FieldRule, kFieldCount> kRules = {{
    {2, 89, 2, "00", Field::LatitudeMinute},
    {2, 59, 2, "00", Field::LatitudeSecond},
    {2, 59, 2, "00", Field::LatitudeMSecond},
    {2, std::nullopt, 2, "00", Field::LongitudeDegree},
    {3, 179, 3, "000", Field::LongitudeMinute},
    {2, 59, 2, "00", Field::LongitudeSecond},
    {2, 59, 2, "00", Field::LongitudeMSecond},
    {2, std::nullopt, 2, "00", Field::LatitudeDegree},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, an optional "+", then one or more digits and nothing else. The
// value saturates far above any limit, so long texts cannot overflow.
std::optional<long long> ParseWholeNumber(std::string_view text) {
  // Blanks are skipped only in front: "12 " is rejected, and so is a minus sign, which means a
  // result is never negative.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  // Catches empty text, blanks alone and a lone "+", which would otherwise come out as 0.
  if (i == text.size()) return std::nullopt;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    // Once n has ten digits, further ones are checked but no longer added, so n never exceeds
    // 9,999,999,999.
    if (n < 1'000'000'000LL) n = n * 10 + (text[i] - '0');
  }
  return n;
}

// A decimal number as the conversion of the fields reads it: blanks around,
// an optional sign, digits with an optional fraction after a full stop.
// Exact decimal value, so that the arithmetic below rounds only once.
std::optional<long double> ParseDecimal(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  text = text.substr(b, e - b);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  long double whole = 0, fraction = 0, scale = 1;
  // Tracked apart from the value so that "." or "-" alone is refused, while "5." and ".5" are both
  // accepted.
  bool digits = false, point = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digits = true;
      if (point) {
        scale /= 10;
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  const long double value = whole + fraction;
  return negative ? -value : value;
}

}  // namespace

const FieldRule& RuleOf(Field field) { return kRules[static_cast<size_t>(field)]; }

std::string InitialText(Field field) { return RuleOf(field).errorText; }

Normalised NormaliseField(Field field, std::string_view typed) {
  const FieldRule& rule = RuleOf(field);
  const auto n = ParseWholeNumber(typed);
  if (!n) return {false, rule.errorText};
  long long value = *n;
  // A number within the limit that needs no padding keeps its typed form, such as "+45";
  // ParseDecimal accepts the leading blanks and plus sign too.
  std::string text(typed);
  if (rule.max && value > *rule.max) {
    value = *rule.max;
    text = std::to_string(value);
  }
  // Padding is rebuilt from the value, not the typed text: "+7" becomes "07" at width 2 and "007"
  // at width 3.
  if (value < 10) {
    text = std::string(static_cast<size_t>(rule.width - 1), '0') + std::to_string(value);
  } else if (rule.width == 3 && value < 100) {
    text = "0" + std::to_string(value);
  }
  return {true, text};
}

// Text that is neither letter comes back unchanged.
std::string ToggleLatitudeLetter(std::string_view letter) {
  if (letter == kNorth) return std::string(kSouth);
  if (letter == kSouth) return std::string(kNorth);
  return std::string(letter);
}

std::string ToggleLongitudeLetter(std::string_view letter) {
  if (letter == kWest) return std::string(kEast);
  if (letter == kEast) return std::string(kWest);
  return std::string(letter);
}

// Gives an unsigned-letter value in degrees: 55, 01, 30, 50 yields 55 + 1/60 + 30.5/3600, about
// 55.025139. One unreadable part voids the whole; ranges are not checked here.
std::optional<double> CoordinateMagnitude(const CoordinateTexts& texts) {
  const auto d = ParseDecimal(texts.degrees);
  const auto m = ParseDecimal(texts.minutes);
  const auto s = ParseDecimal(texts.seconds);
  const auto h = ParseDecimal(texts.hundredths);
  if (!d || !m || !s || !h) return std::nullopt;
  // Extended precision throughout, rounded once to double at the end.
  const long double magnitude = (*d + *m / 60.0L) + (*s + *h / 100.0L) / 3600.0L;
  return static_cast<double>(magnitude);
}

EntryTexts EntryTexts::Initial() {
  EntryTexts e;
  for (Field field : kAllFields) e[field] = InitialText(field);
  e.latitudeLetter = std::string(kNorth);
  e.longitudeLetter = std::string(kEast);
  return e;
}

// Relies on the enum's order: value 5 is not below 4, so longitude, and 5 % 4 = 1 picks its
// minutes. The reference points into this object.
std::string& EntryTexts::operator[](Field field) {
  CoordinateTexts& c = static_cast<int>(field) < 4 ? latitude : longitude;
  switch (static_cast<int>(field) % 4) {
    case 0: return c.degrees;
    case 1: return c.minutes;
    case 2: return c.seconds;
    default: return c.hundredths;
  }
}

const std::string& EntryTexts::operator[](Field field) const {
  // The cast shares one mapping between both overloads; the other one only selects a member and
  // modifies nothing.
  return const_cast<EntryTexts&>(*this)[field];
}

std::optional<Magnitudes> CoordinateMagnitudes(const EntryTexts& entry) {
  const auto lon = CoordinateMagnitude(entry.longitude);
  if (!lon) return std::nullopt;
  const auto lat = CoordinateMagnitude(entry.latitude);
  if (!lat) return std::nullopt;
  return Magnitudes{*lon, *lat};
}

// The hemisphere letter alone decides the negation: anything but kSouth or kWest leaves the
// magnitude as it is. A zero with a south or west letter becomes -0.0, which still compares equal
// to 0.
std::optional<CoordinateValue> SignedCoordinate(const EntryTexts& entry) {
  const auto m = CoordinateMagnitudes(entry);
  if (!m) return std::nullopt;
  const double lat = entry.latitudeLetter == kSouth ? -m->latitude : m->latitude;
  const double lon = entry.longitudeLetter == kWest ? -m->longitude : m->longitude;
  return CoordinateValue{lat, lon};
}

}  // namespace tarni
