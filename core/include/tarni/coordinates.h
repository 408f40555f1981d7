// Coordinate entry: the eight numeric fields, their normalisation, the
// hemisphere letters and the coordinate value formed from the ten fields.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tarni/position.h"

namespace tarni {

enum class Field {
  LatitudeDegree,
  LatitudeMinute,
  LatitudeSecond,
  LatitudeMSecond,
  LongitudeDegree,
  LongitudeMinute,
  LongitudeSecond,
  LongitudeMSecond,
};
inline constexpr int kFieldCount = 8;
// Every field, in table order.
inline constexpr std::array<Field, kFieldCount> kAllFields = {
    Field::LatitudeDegree,  Field::LatitudeMinute,  Field::LatitudeSecond,  Field::LatitudeMSecond,
    Field::LongitudeDegree, Field::LongitudeMinute, Field::LongitudeSecond, Field::LongitudeMSecond,
};

struct FieldRule {
  int typingLimit;          // characters the user may type
  std::optional<int> max;   // largest value kept; none for the hundredths
  int width;                // width with leading zeros
  const char* errorText;    // text after an error: "00" or "000"
  Field nextOnEnter;        // where Enter moves the focus
};

const FieldRule& RuleOf(Field field);
// The texts at start: "00" everywhere, "000" in the longitude degrees.
std::string InitialText(Field field);

// Outcome of leaving a field (or pressing Enter in it).
struct Normalised {
  bool ok = false;    // false: show "Введите пожалуйста число", reset, refocus, select all
  std::string text;   // the field's text afterwards (the error text when !ok)
};
// Limits and leading zeros; text kept as typed where no step applies.
// A minus sign, an empty text or anything but blanks, an optional "+" and
// digits takes the error path.
Normalised NormaliseField(Field field, std::string_view typed);

// Hemisphere letters (UTF-8).
inline constexpr std::string_view kNorth = "С";
inline constexpr std::string_view kSouth = "Ю";
inline constexpr std::string_view kEast = "В";
inline constexpr std::string_view kWest = "З";
// С <-> Ю; any other text is left alone.
std::string ToggleLatitudeLetter(std::string_view letter);
// В <-> З; any other text is left alone.
std::string ToggleLongitudeLetter(std::string_view letter);

// The four texts of one coordinate, in the order degrees, minutes, seconds,
// hundredths.
struct CoordinateTexts {
  std::string degrees, minutes, seconds, hundredths;
  bool operator==(const CoordinateTexts&) const = default;
};
// Unsigned decimal degrees; nothing when a text is not a decimal number.
std::optional<double> CoordinateMagnitude(const CoordinateTexts& texts);

// The ten entry fields as the window holds them.
struct EntryTexts {
  CoordinateTexts latitude, longitude;
  std::string latitudeLetter, longitudeLetter;
  // The texts at start.
  static EntryTexts Initial();
  std::string& operator[](Field field);
  const std::string& operator[](Field field) const;
  bool operator==(const EntryTexts&) const = default;
};

struct Magnitudes {
  double longitude, latitude;
  Position position() const { return {Latitude{latitude}, Longitude{longitude}}; }
};
std::optional<Magnitudes> CoordinateMagnitudes(const EntryTexts& entry);

// Signed decimal degrees, north and east positive.
struct CoordinateValue {
  double latitude, longitude;
  Position position() const { return {Latitude{latitude}, Longitude{longitude}}; }
};
// Negative exactly when the letter is "Ю" (latitude) or "З" (longitude).
std::optional<CoordinateValue> SignedCoordinate(const EntryTexts& entry);

}  // namespace tarni
