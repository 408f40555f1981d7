// The installer city list.
#include "tarni/installer/city_list.h"

namespace tarni::installer {

// Holds the fixed table of cities, each with a Russian caption and a file pattern for its package,
// and words the message for a city whose base is absent. FindCity returns a row's index and
// CityChoice stores such indexes, so a row's place is its identity and moving rows changes what a
// number means.
const std::array<InstallerCity, kInstallerCityCount>& InstallerCities() {
  // CityPackageName cuts the name for /cities out of the pattern, so changing a pattern's prefix
  // or the place of its '*' changes what users must type.
  static const std::array<InstallerCity, kInstallerCityCount> cities = {{
      {"Астрахань", "2GISData_Astrakhan*.msi"},
      {"Барнаул", "2GISData_Barnaul*.msi"},
      {"Бийск", "2GISData_Biysk*.msi"},
      {"Екатеринбург", "2GISData_Ekaterinburg*.msi"},
      {"Иркутск", "2GISData_Irkutsk*.msi"},
      {"Казань", "2GISData_Kazan*.msi"},
      {"Кемерово", "2GISData_Kemerovo*.msi"},
      {"Красноярск", "2GISData_Krasnoyarsk*.msi"},
      {"Курган", "2GISData_Kurgan*.msi"},
      {"Нижневартовск", "2GISData_Nizhnevartovsk*.msi"},
      {"Нижний Новгород", "2GISData_N_Novgorod*.msi"},
      {"Новокузнецк", "2GISData_Novokuznetsk*.msi"},
      {"Новосибирск", "2GISData_Novosibirsk*.msi"},
      {"Одесса", "2GISData_Odessa*.msi"},
      {"Омск", "2GISData_Omsk*.msi"},
      {"Пермь", "2GISData_Perm*.msi"},
      {"Самара", "2GISData_Samara*.msi"},
      {"Тольятти", "2GISData_Toliati*.msi"},
      {"Томск", "2GISData_Tomsk*.msi"},
      {"Тюмень", "2GISData_Tyumen*.msi"},
      {"Уфа", "2GISData_Ufa*.msi"},
      {"Челябинск", "2GISData_Chelyabinsk*.msi"},
  }};
  return cities;
}

// The caption is put in unchanged, with no case ending added.
std::string MissingBaseMessage(const InstallerCity& city) {
  return std::string("Базы города ") + city.caption + " нет в каталоге";
}

}  // namespace tarni::installer
