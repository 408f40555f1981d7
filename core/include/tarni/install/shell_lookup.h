// Where the map shell's executable lies, decided from the registry values of
// the shell class's local-server registration. The Windows layer reads the
// values (and expands REG_EXPAND_SZ text); the rules live here.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarni::install {

// How a registry value came back from the registry.
enum class ValueKind {
  Missing,  // no such value
  Text,     // REG_SZ, or REG_EXPAND_SZ already expanded
  Other,    // any other type (REG_DWORD, REG_BINARY, ...)
};

struct RegistryText {
  ValueKind kind = ValueKind::Missing;
  std::string text;  // UTF-8; meaningful for ValueKind::Text only
};

// True when the UTF-8 path names an existing file (a folder does not count).
using FileExists = std::function<bool(const std::string&)>;

// The executable named by a local-server command line: a quoted value gives
// the text inside the quotes (anything after the closing quote, such as
// "/automation", is ignored); an unquoted value gives the whole value when it
// names a file, else its longest prefix ending in ".exe" that names a file.
// Empty when the value names no existing file.
std::optional<std::string> ExecutableFromCommand(std::string_view command, const FileExists& exists);

enum class LookupOutcome { NotInstalled, Installed, WrongType };

struct LookupResult {
  LookupOutcome outcome = LookupOutcome::NotInstalled;
  std::string serverPath;  // set when Installed
};

// Decides one registry view's answer from its two values. A ServerExecutable
// value that names a file wins; otherwise the default value is read as a
// command line. A default value of a non-text type is the wrong-type error.
LookupResult ResolveServerPath(const RegistryText& serverExecutable, const RegistryText& defaultValue,
                               const FileExists& exists);

// The error raised for a default value of the wrong type.
std::string WrongTypeMessage();

}  // namespace tarni::install
