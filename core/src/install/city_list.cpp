// The installer city list.
#include "tarni/install/city_list.h"

namespace tarni::install {

// Holds the fixed table of cities, each with a "cb" name, a Russian caption and a file pattern for
// its package, and words the message for a city whose base is absent. The table is built once and
// handed out by reference.
const std::array<InstallerCity, kInstallerCityCount>& InstallerCities() {
  // The three columns must be kept together by hand, since their spellings differ: "cbBiisk" goes
  // with "2GISData_Biysk*.msi", and "cbNNovgorod" with "2GISData_N_Novgorod*.msi". The array's
  // size is fixed by kInstallerCityCount: a surplus row does not compile, while a shortfall would
  // leave empty rows at the end.
  static const std::array<InstallerCity, kInstallerCityCount> cities = {{
      {"cbAstrakhan", "Астрахань", "2GISData_Astrakhan*.msi"},
      {"cbBarnaul", "Барнаул", "2GISData_Barnaul*.msi"},
      {"cbBiisk", "Бийск", "2GISData_Biysk*.msi"},
      {"cbEkaterinburg", "Екатеринбург", "2GISData_Ekaterinburg*.msi"},
      {"cbIrkutsk", "Иркутск", "2GISData_Irkutsk*.msi"},
      {"cbKazan", "Казань", "2GISData_Kazan*.msi"},
      {"cbKemerovo", "Кемерово", "2GISData_Kemerovo*.msi"},
      {"cbKrasnoyarsk", "Красноярск", "2GISData_Krasnoyarsk*.msi"},
      {"cbKurgan", "Курган", "2GISData_Kurgan*.msi"},
      {"cbNizhnevartovsk", "Нижневартовск", "2GISData_Nizhnevartovsk*.msi"},
      {"cbNNovgorod", "Нижний Новгород", "2GISData_N_Novgorod*.msi"},
      {"cbNovokuznetsk", "Новокузнецк", "2GISData_Novokuznetsk*.msi"},
      {"cbNovosibirsk", "Новосибирск", "2GISData_Novosibirsk*.msi"},
      {"cbOdessa", "Одесса", "2GISData_Odessa*.msi"},
      {"cbOmsk", "Омск", "2GISData_Omsk*.msi"},
      {"cbPerm", "Пермь", "2GISData_Perm*.msi"},
      {"cbSamara", "Самара", "2GISData_Samara*.msi"},
      {"cbToliati", "Тольятти", "2GISData_Toliati*.msi"},
      {"cbTomsk", "Томск", "2GISData_Tomsk*.msi"},
      {"cbTyumen", "Тюмень", "2GISData_Tyumen*.msi"},
      {"cbUfa", "Уфа", "2GISData_Ufa*.msi"},
      {"cbChelyabinsk", "Челябинск", "2GISData_Chelyabinsk*.msi"},
  }};
  return cities;
}

// Uses the caption, not the file pattern, so Omsk appears as "Омск".
std::string MissingBaseMessage(const InstallerCity& city) {
  return std::string("Базы города ") + city.caption + " нет в каталоге";
}

}  // namespace tarni::install
