// Coordinate text and the documents the viewer writes.
#include "tarni/formats.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Set by the build (the cache variable of the same name), nowhere else.
#ifndef TARNI_MAP_SERVICE_ADDRESS
#error "TARNI_MAP_SERVICE_ADDRESS is not set"
#endif

namespace tarni {

namespace {

// A whole number in decimal digits, nine to an element, lowest first: just
// enough to write out a double exactly.
class DecimalNumber {
 public:
  explicit DecimalNumber(std::uint64_t value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  // Multiplies by factor^count; factor^step is the largest power below 2^32.
  void MultiplyByPower(std::uint32_t factor, int step, int count) {
    std::uint32_t stepFactor = 1;
    for (int i = 0; i < step; ++i) stepFactor *= factor;
    for (; count >= step; count -= step) Multiply(stepFactor);
    for (; count > 0; --count) Multiply(factor);
  }

  std::string Digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      const std::string limb = std::to_string(*it);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
  }

  std::vector<std::uint32_t> limbs_;
};

// The first 15 significant decimal digits of a finite, positive value,
// rounded on its exact binary value, half to even (as the C library's
// "%.14e" writes them), and the decimal exponent of the first digit. The
// C library's formatting is not used: in a MinGW program it brings its
// whole formatter, some 25 KiB, into the executable.
std::pair<std::string, int> SignificantDigits(double magnitude) {
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  // magnitude = mantissa * 2^binaryExponent exactly.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binaryExponent -= 53;
  // Written out exactly as number * 10^shift: times 2^e, or, for e < 0,
  // times 5^-e over 10^-e.
  DecimalNumber number(mantissa);
  int shift = 0;
  if (binaryExponent > 0) {
    number.MultiplyByPower(2, 31, binaryExponent);
  } else {
    number.MultiplyByPower(5, 13, -binaryExponent);
    shift = binaryExponent;
  }
  const std::string exact = number.Digits();
  int exponent = static_cast<int>(exact.size()) - 1 + shift;
  constexpr std::size_t kKept = 15;
  if (exact.size() <= kKept) return {exact + std::string(kKept - exact.size(), '0'), exponent};

  std::string digits = exact.substr(0, kKept);
  const char next = exact[kKept];
  const bool beyondHalf = exact.find_first_not_of('0', kKept + 1) != std::string::npos;
  const bool up = next > '5' || (next == '5' && (beyondHalf || (digits.back() - '0') % 2 == 1));
  if (up) {
    std::size_t i = kKept;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits[0] = '1';  // 999...9 became 1000...0
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  return {digits, exponent};
}

}  // namespace

std::string FormatCoordinate(double value, std::string_view separator) {
  if (value == 0 || !std::isfinite(value)) return "0";
  // Fifteen significant digits and the decimal exponent of the rounded value.
  const bool negative = value < 0;
  auto [digits, exponent] = SignificantDigits(std::fabs(value));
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

std::array<std::uint8_t, 16> HandoffFileContent(const Position& magnitudes) {
  std::array<std::uint8_t, 16> bytes{};
  const double values[2] = {magnitudes.longitude.value, magnitudes.latitude.value};
  for (int v = 0; v < 2; ++v) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[v], sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(v * 8 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return bytes;
}

std::string KmlDocument(const PositionTexts& position) {
  std::string k;
  auto line = [&k](int tabs, std::string_view text) {
    k.append(static_cast<size_t>(tabs), '\t');
    k.append(text);
    k.append("\r\n");
  };
  const std::string lonS(position.longitude.value), latS(position.latitude.value);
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

std::string MapAddress(std::string_view service, const PositionTexts& position) {
  std::string a(service);
  a += "/maps?&t=m&hl=ru&ll=";
  a += position.latitude.value;
  a += ",";
  a += position.longitude.value;
  a += "&z=14";
  return a;
}

std::string MarkerAddress(std::string_view service, const PositionTexts& position) {
  std::string a(service);
  a += "/maps/search/?api=1&query=";
  a += position.latitude.value;
  a += "%2C";
  a += position.longitude.value;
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

std::string MapPage(std::string_view service, const PositionTexts& position) {
  // The marker search needs no key. A meta refresh rather than a script: a
  // browser that blocks scripts in local pages still follows it.
  const std::string address = HtmlEscaped(MarkerAddress(service, position));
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
