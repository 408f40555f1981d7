// Coordinate text and the documents the viewer writes.
#include "tarni/formats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Set by the build (the cache variable of the same name), nowhere else.
#ifndef TARNI_MAP_SERVICE_ADDRESS
#error "TARNI_MAP_SERVICE_ADDRESS is not set"
#endif

namespace tarni {

std::string FormatCoordinate(double value, std::string_view separator) {
  if (value == 0 || !std::isfinite(value)) return "0";
  // Fifteen significant digits: one before the point, fourteen after, and
  // the decimal exponent of the rounded value.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string s(buf);
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // 15 digits
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      out += "0";
      out += separator;
      out += std::string(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const size_t whole = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += separator;
        out += digits.substr(whole);
      }
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += separator;
      out += digits.substr(1);
    }
    out += "E" + std::to_string(exponent);
  }
  if (separator == ",") {
    const size_t comma = out.find(',');
    if (comma != std::string::npos) out[comma] = '.';
  }
  return out;
}

std::array<std::uint8_t, 16> HandoffFileContent(double longitudeMagnitude, double latitudeMagnitude) {
  std::array<std::uint8_t, 16> bytes{};
  const double values[2] = {longitudeMagnitude, latitudeMagnitude};
  for (int v = 0; v < 2; ++v) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[v], sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(v * 8 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return bytes;
}

std::string KmlDocument(std::string_view lon, std::string_view lat) {
  std::string k;
  auto line = [&k](int tabs, std::string_view text) {
    k.append(static_cast<size_t>(tabs), '\t');
    k.append(text);
    k.append("\r\n");
  };
  const std::string lonS(lon), latS(lat);
  line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(0, "<kml xmlns=\"http://earth.google.com/kml/2.1\">");
  line(0, "<Placemark>");
  line(1, "<name>Координата поиска</name>");
  line(1, "<LookAt>");
  line(2, "<longitude>" + lonS + "</longitude>");
  line(2, "<latitude>" + latS + "</latitude>");
  line(2, "<range>1000</range>");
  line(1, "</LookAt>");
  line(1, "<Style>");
  line(2, "<IconStyle>");
  line(3, "<scale>0.9</scale>");
  line(3, "<Icon>");
  line(4, "<href>root://icons/palette-4.png</href>");
  line(4, "<x>32</x>");
  line(4, "<y>128</y>");
  line(4, "<w>32</w>");
  line(4, "<h>32</h>");
  line(3, "</Icon>");
  line(2, "</IconStyle>");
  line(2, "<LabelStyle>");
  line(3, "<scale>0.9</scale>");
  line(2, "</LabelStyle>");
  line(1, "</Style>");
  line(1, "<Point>");
  line(2, "<coordinates>" + lonS + "," + latS + ",0</coordinates>");
  line(1, "</Point>");
  line(0, "</Placemark>");
  line(0, "</kml>");
  return k;
}

std::string_view MapServiceAddress() { return TARNI_MAP_SERVICE_ADDRESS; }

std::string MapAddress(std::string_view service, std::string_view lat, std::string_view lon) {
  std::string a(service);
  a += "/maps?&t=m&hl=ru&ll=";
  a += lat;
  a += ",";
  a += lon;
  a += "&z=14";
  return a;
}

std::string MarkerAddress(std::string_view service, std::string_view lat, std::string_view lon) {
  std::string a(service);
  a += "/maps/search/?api=1&query=";
  a += lat;
  a += "%2C";
  a += lon;
  return a;
}

namespace {

// Text for an HTML attribute value in double quotes or for element content.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string MapPage(std::string_view service, std::string_view lat, std::string_view lon) {
  // The marker search needs no key. A meta refresh rather than a script: a
  // browser that blocks scripts in local pages still follows it.
  const std::string address = HtmlEscaped(MarkerAddress(service, lat, lon));
  const std::string lines[] = {
      "<!DOCTYPE html>",
      "<html>",
      "<head>",
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">",
      "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">",
      "<title>TarniGPS</title>",
      "</head>",
      "<body>",
      "<p><a href=\"" + address + "\">" + address + "</a></p>",
      "</body>",
      "</html>",
  };
  std::string page;
  for (const std::string& l : lines) page += l + "\r\n";
  return page;
}

}  // namespace tarni
