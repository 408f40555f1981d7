// Number formatting and the files and addresses the viewer writes: the
// handoff file, the KML document, the map address and the map page.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarni/position.h"

namespace tarni {

// General format with 15 significant digits: fixed notation for rounded
// magnitudes from 0.0001 up to below 1e15, otherwise "2.77777777777778E-6".
// Written with the given decimal separator; a comma then becomes a full stop,
// any other separator stays.
std::string FormatCoordinate(double value, std::string_view decimalSeparator = ".");

// Tarni.bin: the longitude's magnitude then the latitude's (the degrees
// without their hemisphere), IEEE 754 double, little-endian.
std::array<std::uint8_t, 16> HandoffFileContent(const Position& magnitudes);

// Tarni.kml, complete bytes (UTF-8, no BOM, CR LF after every line).
std::string KmlDocument(const PositionTexts& position);

// The map service's scheme and host, a build setting.
std::string_view MapServiceAddress();

// The map centred on the position: "/maps?&t=m&hl=ru&ll=LAT,LON&z=14".
std::string MapAddress(std::string_view service, const PositionTexts& position);
// The service's keyless marker search for the position:
// "/maps/search/?api=1&query=LAT%2CLON".
std::string MarkerAddress(std::string_view service, const PositionTexts& position);
// Tarni.html, complete bytes (ASCII, CR LF after every line): a page that
// takes the browser to the marker address at once and, for a browser that
// stops the redirect, shows a plain link to it.
std::string MapPage(std::string_view service, const PositionTexts& position);

}  // namespace tarni
