// Exact arithmetic: decimal digits times the unit's factor, with no binary
// fractions anywhere, so that a half of a hundredth is seen as such.
#include "position/exact.h"

#include <string_view>

namespace tarni::position {

namespace {

constexpr std::uint32_t kHundredthsPerMinute = 6000;
constexpr std::uint32_t kHundredthsPerSecond = 100;
constexpr std::uint32_t kFactors[3] = {kHundredthsPerDegree, kHundredthsPerMinute, kHundredthsPerSecond};

// Decimal digits times a small factor, as decimal digits.
std::string MultiplyDigits(const std::string& digits, std::uint32_t factor) {
  std::string out;
  out.reserve(digits.size() + 8);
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

Components PackedMinutes(const std::string& whole, std::string fraction) {
  const std::size_t split = whole.size() - 2;
  return {{whole.substr(0, split), whole.substr(split)}, 2, std::move(fraction)};
}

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
