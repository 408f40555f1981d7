// Text at the Windows edge: the core speaks UTF-8, Windows speaks UTF-16.
#pragma once
#include <concepts>
#include <string>
#include <string_view>

namespace tarni::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// A number in decimal digits. std::to_wstring formats through the C
// library's printf, which would bring its whole formatter (floating point
// included, about 25 KiB) into the programs; std::to_string does not.
template <std::integral Integer>
std::wstring Decimal(Integer value) {
  return Widen(std::to_string(value));
}

// The system's text for an error code (FormatMessageW), without the trailing
// line break; empty when the system has none.
std::wstring SystemErrorText(unsigned long code);

}  // namespace tarni::win
