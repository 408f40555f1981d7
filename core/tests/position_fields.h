// The ten field texts of a found position in one line, for the position
// reader's tests: "55 01 30 50 С 082 55 10 00 В", or "none".
#pragma once
#include <optional>
#include <string>

#include "tarni/coordinates.h"

namespace tarni::testing {

inline std::string Fields(const std::optional<EntryTexts>& entry) {
  if (!entry) return "none";
  const EntryTexts& e = *entry;
  return e.latitude.degrees + " " + e.latitude.minutes + " " + e.latitude.seconds + " " + e.latitude.hundredths +
         " " + e.latitudeLetter + " " + e.longitude.degrees + " " + e.longitude.minutes + " " +
         e.longitude.seconds + " " + e.longitude.hundredths + " " + e.longitudeLetter;
}

}  // namespace tarni::testing
