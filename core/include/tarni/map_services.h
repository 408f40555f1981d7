// The online maps the viewer opens a position in besides Google Maps' own
// address: each service's address for a point with a marker, and the name
// under which the user's choice is remembered.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "tarni/position.h"

namespace tarni {

enum class MapService { Google, Yandex, OpenStreetMap, TwoGis };

// Every service, in the order the map menu lists them.
inline constexpr std::array<MapService, 4> kMapServices = {
    MapService::Google,
    MapService::Yandex,
    MapService::OpenStreetMap,
    MapService::TwoGis,
};

// The name the user sees ("Яндекс Карты").
std::string_view MapServiceName(MapService service);

// The word the choice is stored as ("yandex"), and back; a missing or
// foreign word is Google Maps.
std::string_view MapServiceSetting(MapService service);
MapService MapServiceFromSetting(std::string_view setting);

// The address that opens the service at the position with a marker on it,
// each in the form the service documents for sharing a point: Google's
// marker search (on the map service address of the build), Yandex's
// placemark (pt=, longitude first), OpenStreetMap's marker (mlat, mlon and
// the map's centre), 2GIS's point (/geo/, longitude first, and the map's
// centre). The position's texts are written as they are.
std::string MapServiceLink(MapService service, const PositionTexts& position);

}  // namespace tarni
