// Text at the Windows edge: the core speaks UTF-8, Windows speaks UTF-16.
#pragma once
#include <string>
#include <string_view>

namespace tarni::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's text for an error code (FormatMessageW), without the trailing
// line break; empty when the system has none.
std::wstring SystemErrorText(unsigned long code);

}  // namespace tarni::win
