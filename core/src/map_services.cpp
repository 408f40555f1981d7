// The online map services' names, settings and marker addresses.
#include "tarni/map_services.h"

#include "tarni/formats.h"

namespace tarni {

namespace {

// The name is for display and the setting is the text compared when settings are read back, so
// changing a setting text orphans stored values.
struct ServiceRow {
  MapService service;
  std::string_view name;
  std::string_view setting;
};

constexpr ServiceRow kRows[] = {
    {MapService::Google, "Google Maps", "google"},
    {MapService::Yandex, "Яндекс Карты", "yandex"},
    {MapService::OpenStreetMap, "OpenStreetMap", "openstreetmap"},
    {MapService::TwoGis, "2ГИС", "2gis"},
};

// A value without a row falls back to the first one. Keep Google there, so that this agrees with
// the fallback of MapServiceFromSetting.
const ServiceRow& RowOf(MapService service) {
  for (const ServiceRow& row : kRows)
    if (row.service == service) return row;
  return kRows[0];
}

// The zoom the services open at: a street and the houses around it.
constexpr std::string_view kZoom = "16";

}  // namespace

std::string_view MapServiceName(MapService service) { return RowOf(service).name; }

std::string_view MapServiceSetting(MapService service) { return RowOf(service).setting; }

// The match is exact, including case; an empty or unknown text gives Google.
MapService MapServiceFromSetting(std::string_view setting) {
  for (const ServiceRow& row : kRows)
    if (row.setting == setting) return row.service;
  return MapService::Google;
}

std::string MapServiceLink(MapService service, const PositionTexts& position) {
  // The texts need a decimal point, since the addresses below use the comma to part the two
  // coordinates.
  const std::string lat(position.latitude.value), lon(position.longitude.value);
  switch (service) {
    case MapService::Google:
      return MarkerAddress(MapServiceAddress(), position);
    case MapService::Yandex:
      // Longitude comes first here and for 2GIS, latitude first for OpenStreetMap. Swapped, the
      // marker lands elsewhere without any error.
      return "https://yandex.ru/maps/?pt=" + lon + "," + lat + "&z=" + std::string(kZoom) + "&l=map";
    case MapService::OpenStreetMap:
      // The mlat and mlon values set the marker, while the part after # sets the zoom and centre
      // of the view, so both are needed.
      return "https://www.openstreetmap.org/?mlat=" + lat + "&mlon=" + lon + "#map=" + std::string(kZoom) + "/" + lat +
             "/" + lon;
    case MapService::TwoGis:
      return "https://2gis.ru/geo/" + lon + "," + lat + "?m=" + lon + "," + lat + "/" + std::string(kZoom);
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace tarni
