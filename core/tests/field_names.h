// Readable names of the entry fields, for test messages.
#pragma once
#include "tarni/coordinates.h"

namespace tarni::testing {

inline const char* FieldName(Field field) {
  static const char* const kNames[kFieldCount] = {
      "latitude degrees",  "latitude minutes",  "latitude seconds",  "latitude hundredths",
      "longitude degrees", "longitude minutes", "longitude seconds", "longitude hundredths",
  };
  return kNames[static_cast<int>(field)];
}

}  // namespace tarni::testing
