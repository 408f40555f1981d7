// The setup program's command line: which switches it takes, how cities are
// named on it, which combinations make no sense, and the help text. Without
// arguments the setup program opens its window as it always has.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarni/installer/city_list.h"

namespace tarni::installer {

// The cities of /cities=: `all` (every city whose package is on the medium)
// or the named ones, as indexes into the installer city list, in list order
// and each once.
struct CityChoice {
  bool all = false;
  std::vector<std::size_t> cities;
  bool operator==(const CityChoice&) const = default;
};

struct SetupOptions {
  bool silent = false;                 // /S, /quiet, /silent, /verysilent (/q, /qn)
  bool help = false;                   // /?, /help, /h
  bool noShell = false;                // /noshell
  bool noDeploy = false;               // /nodeploy
  bool noRestart = false;              // /norestart, passed on to Windows Installer
  bool force = false;                  // /force: deploy over a newer version
  std::optional<CityChoice> cities;    // /cities=
  std::optional<std::string> logFile;  // /log=
  bool operator==(const SetupOptions&) const = default;
};

struct ParsedCommandLine {
  SetupOptions options;
  // Why the command line cannot be followed (empty when it can). Whether it
  // asked for silence is known even then, so that the reason goes where a
  // silent run's messages go.
  std::string error;
};

// The arguments after the program's name (as Windows splits them), UTF-8.
// Switches start with '/' or '-', in any case; a value follows '=' or ':'.
ParsedCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

// The city's name on the command line besides its caption: its package's
// name between "2GISData_" and '*' ("Omsk", "N_Novgorod", "Biysk").
std::string CityPackageName(const InstallerCity& city);
// The city named by its package's name or its caption, in any case (Latin
// and Cyrillic letters); nothing for another name.
std::optional<std::size_t> FindCity(std::string_view name);

// The switches and exit codes, for /? (a message box, the console or a
// file; lines end with CR LF).
std::string SetupHelpText();
// The box of a command line that cannot be followed: the reason, and where
// the switches are explained.
std::string BadCommandLineMessage(const std::string& reason);

}  // namespace tarni::installer
