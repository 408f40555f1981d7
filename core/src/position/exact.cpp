// Exact arithmetic: decimal digits times the unit's factor, with no binary
// fractions anywhere, so that a half of a hundredth is seen as such.
#include "position/exact.h"

#include <string>
#include <string_view>
#include <utility>

namespace tarni::position {

namespace {

constexpr std::uint32_t kHundredthsPerMinute = 6000;
constexpr std::uint32_t kHundredthsPerSecond = 100;
constexpr std::uint32_t kFactors[3] = {kHundredthsPerDegree, kHundredthsPerMinute, kHundredthsPerSecond};

// fraction / 10^f * factor, exactly: its whole part, and whether the part
// below is half or more. Multiplying from the last digit on, the carry out
// of the first digit is the whole part and the first product digit decides
// the rounding.
std::pair<std::uint32_t, bool> TimesFactor(std::u32string_view fraction, std::uint32_t factor) {
  std::uint64_t carry = 0;
  std::uint64_t first = 0;
  for (auto it = fraction.rbegin(); it != fraction.rend(); ++it) {
    const std::uint64_t value = static_cast<std::uint64_t>(*it - U'0') * factor + carry;
    first = value % 10;
    carry = value / 10;
  }
  return {static_cast<std::uint32_t>(carry), first >= 5};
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

}  // namespace

void Components::Add(std::uint32_t value, std::size_t digitCount) {
  if (count >= 3) return;
  whole[static_cast<std::size_t>(count)] = value;
  digits[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(digitCount > 9 ? 9 : digitCount);
  ++count;
}

Components PackedMinutes(std::uint32_t whole, std::size_t digits, std::u32string_view fraction) {
  Components c;
  c.Add(whole / 100, digits - 2);
  c.Add(whole % 100, 2);
  c.fraction = fraction;
  return c;
}

std::optional<std::uint32_t> Hundredths(const Components& c) {
  if (c.count < 1 || c.count > 3) return std::nullopt;
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(c.count); ++i) {
    if (c.digits[i] == 0 || c.digits[i] > (i == 0 ? 3u : 2u)) return std::nullopt;
    if (i > 0 && c.whole[i] >= 60) return std::nullopt;
    total += c.whole[i] * kFactors[i];
  }
  if (!c.fraction.empty()) {
    const auto [whole, up] = TimesFactor(c.fraction, kFactors[c.count - 1]);
    total += whole + (up ? 1 : 0);
  }
  return total;
}

bool Fits(Axis axis, std::uint32_t hundredths) {
  return hundredths < (axis == Axis::Latitude ? 90u : 180u) * kHundredthsPerDegree;
}

EntryTexts Entry(std::uint32_t latitude, bool south, std::uint32_t longitude, bool west) {
  EntryTexts entry;
  entry.latitude = Texts(latitude, static_cast<std::size_t>(RuleOf(Field::LatitudeDegree).width));
  entry.longitude = Texts(longitude, static_cast<std::size_t>(RuleOf(Field::LongitudeDegree).width));
  entry.latitudeLetter = std::string(south ? kSouth : kNorth);
  entry.longitudeLetter = std::string(west ? kWest : kEast);
  return entry;
}

}  // namespace tarni::position
