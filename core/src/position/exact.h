// Exact arithmetic of the position reader: a coordinate as written (decimal
// digits of degrees, minutes and seconds) to whole hundredths of a second,
// rounded exactly, and hundredths to the ten entry field texts.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tarni/coordinates.h"

namespace tarni::position {

inline constexpr std::uint32_t kHundredthsPerDegree = 360000;

enum class Axis { None, Latitude, Longitude };

// One coordinate as written: up to three components (degrees, minutes,
// seconds), whole except the last, whose fraction digits are kept apart.
struct Components {
  std::array<std::uint32_t, 3> whole{};  // the values
  std::array<std::uint8_t, 3> digits{};  // how many digits each was written with (more than 9 count as 9)
  int count = 0;
  std::u32string_view fraction;  // the last component's fraction digits, in the text

  // Appends a component written with `digits` digits.
  void Add(std::uint32_t value, std::size_t digitCount);
};

// Degrees and minutes packed without a separator ("5501", "08255"): the
// last two whole digits are the minutes.
Components PackedMinutes(std::uint32_t whole, std::size_t digits, std::u32string_view fraction);

// The coordinate in hundredths of a second, rounded to the nearest (an exact
// half up). Nothing when a component cannot be one: degrees of more than
// three digits, minutes or seconds of more than two or of 60 or more.
std::optional<std::uint32_t> Hundredths(const Components& c);

// Whether rounded hundredths fit the fields of the axis: at most 89 degrees
// of latitude and 179 of longitude; an axis not yet known takes either.
bool Fits(Axis axis, std::uint32_t hundredths);

// A latitude and a longitude that fit, as the ten field texts.
EntryTexts Entry(std::uint32_t latitude, bool south, std::uint32_t longitude, bool west);

}  // namespace tarni::position
