// The installer city list: the 22 city bases the setup program can install,
// in the order of the check boxes (Russian alphabetical order of captions).
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace tarni::installer {

struct InstallerCity {
  const char* caption;   // UTF-8 caption of the check box
  const char* pattern;   // file name pattern of the city's package
};

inline constexpr std::size_t kInstallerCityCount = 22;

const std::array<InstallerCity, kInstallerCityCount>& InstallerCities();

// "Базы города <caption> нет в каталоге"
std::string MissingBaseMessage(const InstallerCity& city);

}  // namespace tarni::installer
