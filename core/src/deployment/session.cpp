// How the programs' switches are read.
#include "tarni/deployment/session.h"

namespace tarni::deployment {

// Splits one argument into a switch name in small letters and an optional value, and tells which
// names mean silent. IsSilentSwitch compares exactly, so it relies on that lowering.
std::optional<Switch> ReadSwitch(std::string_view argument) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return std::nullopt;
  argument.remove_prefix(1);
  Switch read;
  // Only the first separator splits: "/log=C:\a.txt" gives "log" and "C:\a.txt". "/log=" has an
  // empty value, "/log" none.
  const std::size_t separator = argument.find_first_of("=:");
  if (separator != std::string_view::npos) {
    read.value = std::string(argument.substr(separator + 1));
    argument = argument.substr(0, separator);
  }
  if (argument.empty()) return std::nullopt;
  for (const char c : argument) read.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return read;
}

bool IsSilentSwitch(std::string_view name) {
  for (const std::string_view spelling : {"s", "quiet", "q", "qn", "silent", "verysilent"})
    if (name == spelling) return true;
  return false;
}

}  // namespace tarni::deployment
