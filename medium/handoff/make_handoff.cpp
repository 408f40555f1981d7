// Writes the install medium's ready-made handoff file Tarni.bin with the
// core's own encoder: the coordinate magnitudes of the given fields, as the
// viewer's "  ДубльГис  " button would write them.
//
//   make-handoff OUT LAT_DEG LAT_MIN LAT_SEC LAT_HUNDREDTHS LON_DEG LON_MIN LON_SEC LON_HUNDREDTHS
#include <cstdio>
#include <fstream>
#include <string>

#include "tarni/coordinates.h"
#include "tarni/formats.h"

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr, "usage: make-handoff OUT LAT_DEG LAT_MIN LAT_SEC LAT_HUNDREDTHS "
                         "LON_DEG LON_MIN LON_SEC LON_HUNDREDTHS\n");
    return 2;
  }
  const tarni::CoordinateTexts latitude{argv[2], argv[3], argv[4], argv[5]};
  const tarni::CoordinateTexts longitude{argv[6], argv[7], argv[8], argv[9]};
  const auto lat = tarni::CoordinateMagnitude(latitude);
  const auto lon = tarni::CoordinateMagnitude(longitude);
  if (!lat || !lon) {
    std::fprintf(stderr, "make-handoff: a field is not a number\n");
    return 1;
  }
  const auto bytes = tarni::HandoffFileContent({tarni::Latitude{*lat}, tarni::Longitude{*lon}});
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-handoff: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
