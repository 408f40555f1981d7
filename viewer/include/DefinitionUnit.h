// The installed-base table: what the map shell reported at start about each
// installed city base.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace tarni::viewer {

struct BaseCityRec {
  std::uint8_t Index = 0;  // position in the table, 0 for the first
  std::wstring Name;       // the base's name as the shell reports it
  std::wstring Detail1;
  std::wstring Detail2;
  LONGLONG Extra = 0;
};

inline constexpr std::size_t kInstalledBaseCount = 101;
using InstalledBaseTable = std::array<BaseCityRec, kInstalledBaseCount>;

}  // namespace tarni::viewer
