// Rules of the shell location lookup.
#include "tarni/installer/shell_lookup.h"

#include <cctype>

namespace tarni::installer {
namespace {

// Ignores case, and the length check comes first because the substr position would otherwise wrap
// below zero.
bool EndsWithExe(std::string_view text) {
  if (text.size() < 4) return false;
  const std::string_view tail = text.substr(text.size() - 4);
  static constexpr char kExe[] = ".exe";
  for (std::size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kExe[i]) return false;
  return true;
}

}  // namespace

// Takes the program's path out of a command line. A command that begins with a quote is judged by
// the quoted part alone, with no fallback to the searches below.
std::optional<std::string> ExecutableFromCommand(std::string_view command, const FileExists& exists) {
  if (command.empty()) return std::nullopt;
  if (command.front() == '"') {
    const std::size_t close = command.find('"', 1);
    // Without a closing quote the rest of the command is taken. Otherwise the count is one less
    // than the quote's index, since the text starts at 1: for a quote at 9 it is characters 1 to
    // 8.
    const std::string inside(
        command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    if (!inside.empty() && exists(inside)) return inside;
    return std::nullopt;
  }
  // The whole text goes first, so a path with blanks and no arguments is found as it stands.
  const std::string whole(command);
  if (exists(whole)) return whole;
  // An unquoted path with blanks followed by arguments: the longest prefix
  // that ends in ".exe" and names a file.
  for (std::size_t end = command.size(); end >= 4; --end) {
    // For C:\My App\a.exe /b the prefixes shrink until they end at a.exe. The existence check runs
    // only on those ending in .exe.
    const std::string_view prefix = command.substr(0, end);
    if (EndsWithExe(prefix) && exists(std::string(prefix))) return std::string(prefix);
  }
  return std::nullopt;
}

LookupResult ResolveServerPath(const RegistryText& serverExecutable, const RegistryText& defaultValue,
                               const FileExists& exists) {
  // A default value of the wrong type is an error whatever else is there.
  if (defaultValue.kind == ValueKind::Other) return {LookupOutcome::WrongType, {}};
  // A recorded executable that names no existing file is not an error: the lookup goes on to the
  // default value.
  if (serverExecutable.kind == ValueKind::Text && !serverExecutable.text.empty() &&
      exists(serverExecutable.text))
    return {LookupOutcome::Installed, serverExecutable.text};
  if (defaultValue.kind == ValueKind::Missing) return {LookupOutcome::NotInstalled, {}};
  if (auto path = ExecutableFromCommand(defaultValue.text, exists))
    return {LookupOutcome::Installed, std::move(*path)};
  return {LookupOutcome::NotInstalled, {}};
}

ClassesRoot ClassesRootFor(bool elevated, bool administrator) {
  return elevated || administrator ? ClassesRoot::Machine : ClassesRoot::Merged;
}

std::string ServerKeyPath(ClassesRoot root) {
  // The merged root is itself the classes root, so only the machine-wide path needs the
  // SOFTWARE\Classes prefix.
  const std::string key = "CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32";
  return root == ClassesRoot::Machine ? "SOFTWARE\\Classes\\" + key : key;
}

std::string WrongTypeMessage() {
  return "Invalid data type for '' (HKEY_CLASSES_ROOT\\CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}"
         "\\LocalServer32)";
}

}  // namespace tarni::installer
