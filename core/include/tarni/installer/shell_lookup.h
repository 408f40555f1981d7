// Where the map shell's executable lies, decided from the registry values of
// the shell class's local-server registration. The Windows layer reads the
// values (and expands REG_EXPAND_SZ text); the rules live here.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarni::installer {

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

// Decides one registry view's answer from its two values. A default value of
// a non-text type is the wrong-type error, whatever ServerExecutable holds;
// otherwise a ServerExecutable value that names a file wins, and failing
// that the default value is read as a command line.
LookupResult ResolveServerPath(const RegistryText& serverExecutable, const RegistryText& defaultValue,
                               const FileExists& exists);

// Where the class registration is read. An elevated or administrator's
// process reads the machine's classes only (HKLM\SOFTWARE\Classes): the
// merged HKEY_CLASSES_ROOT would also show the user's own classes, which any
// program of that user may write, and the path found is started and written
// into with full rights. Others read the merged view, where a shell
// installed for that user alone is found too.
enum class ClassesRoot {
  Merged,   // HKEY_CLASSES_ROOT
  Machine,  // HKEY_LOCAL_MACHINE
};
ClassesRoot ClassesRootFor(bool elevated, bool administrator);
// The local-server key of the shell class below that root.
std::string ServerKeyPath(ClassesRoot root);

// The error raised for a default value of the wrong type.
std::string WrongTypeMessage();

}  // namespace tarni::installer
