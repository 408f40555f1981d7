// The position as text in the forms the user copies it in. Everything is
// computed from whole hundredths of a second, so no form rounds twice.
#include "tarni/viewer/copy_forms.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tarni::viewer {

namespace {

// Turns the entry's field texts and hemisphere letters into the text of a copy form or map link.
// ReadEntry reduces each axis to an integer count of hundredths of a second and a sign, and the
// formatters work from that integer alone. PositionText ties the two together and picks the form.
// One field that does not read as a whole number makes the result nullopt, never a partial text,
// so callers must handle that case.
constexpr std::uint64_t kHundredthsPerDegree = 360000;

struct Axis {
  std::uint64_t hundredths;
  bool negative;  // south or west
};

struct Entry {
  Axis latitude, longitude;
};

// A field's value as its normalisation leaves it; nothing for a text that
// is not a whole number.
std::optional<std::uint64_t> FieldValue(Field field, std::string_view text) {
  const Normalised normalised = NormaliseField(field, text);
  if (!normalised.ok) return std::nullopt;
  // What normalisation accepts: blanks and a "+" before the digits.
  std::string_view digits = normalised.text;
  // For a text of blanks and plus signs only, find_first_not_of gives npos. The min turns that
  // into the full length, because removing more than the view holds is undefined; the empty rest
  // is then refused by from_chars.
  digits.remove_prefix(std::min(digits.find_first_not_of(" \t+"), digits.size()));
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check refuses digits followed by anything else, and a value too large for 64 bits
  // comes back as an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> AxisHundredths(const EntryTexts& entry, Field first) {
  static constexpr std::uint64_t kFactors[4] = {kHundredthsPerDegree, 6000, 100, 1};
  std::uint64_t total = 0;
  for (int i = 0; i < 4; ++i) {
    // Relies on the four Field values of an axis being consecutive, from degrees down to
    // hundredths; another order would pair fields with the wrong factors. 55, 01, 30, 50 gives
    // 19800000 + 6000 + 3000 + 50 = 19809050.
    const Field field = static_cast<Field>(static_cast<int>(first) + i);
    const auto value = FieldValue(field, entry[field]);
    if (!value) return std::nullopt;
    total += *value * kFactors[i];
  }
  return total;
}

std::optional<Entry> ReadEntry(const EntryTexts& entry) {
  const auto latitude = AxisHundredths(entry, Field::LatitudeDegree);
  const auto longitude = AxisHundredths(entry, Field::LongitudeDegree);
  if (!latitude || !longitude) return std::nullopt;
  return Entry{{*latitude, entry.latitudeLetter == kSouth}, {*longitude, entry.longitudeLetter == kWest}};
}

std::string Padded(std::uint64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// 55°01'30.50"
std::string DegreesMinutesSeconds(std::uint64_t hundredths) {
  // For 19809050 the whole degrees are 55 and the rest is 9050: 1 minute, then 3050, which is 30
  // seconds and 50 hundredths.
  const std::uint64_t rest = hundredths % kHundredthsPerDegree;
  return std::to_string(hundredths / kHundredthsPerDegree) + "°" + Padded(rest / 6000, 2) + "'" +
         Padded(rest % 6000 / 100, 2) + "." + Padded(rest % 100, 2) + "\"";
}

// Millionths of a degree, the nearest (a half up): hundredths * 10^6 / 360000.
std::string SixDecimals(const Axis& axis) {
  // 10^6 / 360000 equals 50 / 18, and adding 9, half the divisor, makes the integer division round
  // to the nearest. 19809050 becomes 990452509 / 18 = 55025139, shown as 55.025139.
  const std::uint64_t millionths = (axis.hundredths * 50 + 9) / 18;
  return std::string(axis.negative ? "-" : "") + std::to_string(millionths / 1000000) + "." +
         Padded(millionths % 1000000, 6);
}

// Owns the two texts, while position() hands out views into them. The object must outlive every
// use of that result, which is why PositionText keeps it in a local variable.
struct DecimalTexts {
  std::string latitude, longitude;
  PositionTexts position() const {
    return {Latitude<std::string_view>{latitude}, Longitude<std::string_view>{longitude}};
  }
};

DecimalTexts Decimals(const Entry& entry) { return {SixDecimals(entry.latitude), SixDecimals(entry.longitude)}; }

}  // namespace

std::string CopyFormName(CopyForm form, MapService service) {
  switch (form) {
    case CopyForm::DegreesMinutesSeconds:
      return "Градусы, минуты, секунды (N/S, E/W)";
    case CopyForm::DegreesMinutesSecondsCyrillic:
      return "Градусы, минуты, секунды (С/Ю, В/З)";
    case CopyForm::DecimalDegrees:
      return "Десятичные градусы";
    case CopyForm::GeoLink:
      return "Ссылка geo:";
    case CopyForm::MapLink:
      return "Ссылка на карту " + std::string(MapServiceName(service));
  }
  return {};
}

std::optional<std::string> PositionText(const EntryTexts& entry, CopyForm form, MapService service) {
  const auto read = ReadEntry(entry);
  if (!read) return std::nullopt;
  const DecimalTexts decimals = Decimals(*read);
  switch (form) {
    case CopyForm::DegreesMinutesSeconds:
    case CopyForm::DegreesMinutesSecondsCyrillic: {
      // Both forms share the number layout and differ only in the letters, chosen here.
      const bool latin = form == CopyForm::DegreesMinutesSeconds;
      const std::string_view north = latin ? "N" : kNorth, south = latin ? "S" : kSouth;
      const std::string_view east = latin ? "E" : kEast, west = latin ? "W" : kWest;
      return DegreesMinutesSeconds(read->latitude.hundredths) + " " +
             std::string(read->latitude.negative ? south : north) + ", " +
             DegreesMinutesSeconds(read->longitude.hundredths) + " " +
             std::string(read->longitude.negative ? west : east);
    }
    case CopyForm::DecimalDegrees:
      return decimals.latitude + ", " + decimals.longitude;
    case CopyForm::GeoLink:
      return "geo:" + decimals.latitude + "," + decimals.longitude;
    case CopyForm::MapLink:
      return MapServiceLink(service, decimals.position());
  }
  return std::nullopt;
}

}  // namespace tarni::viewer
