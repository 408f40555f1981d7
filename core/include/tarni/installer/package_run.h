// Running a Windows Installer package: the command line, the log file name,
// how an exit code is read, the retry rule and the failure messages.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tarni/paths.h"

namespace tarni::installer {

// What the setup program's command line passes on to Windows Installer:
// no user interface at all (/qn, in a silent run) and no restart (/norestart).
struct MsiexecSwitches {
  bool quiet = false;
  bool noRestart = false;
};

// "<msiexec>" /i "<package>" [/qn] [/norestart] /l*v+ "<log>", or nothing
// when a path cannot be quoted safely (it holds a double quote, ends with a
// backslash, or is empty). Without a log path (the log could not be
// created) the /l*v part is left out. Paths are UTF-8; they are taken whole,
// never cut. The log is appended to, after the header that the runner
// writes into the new file first.
std::optional<std::string> InstallCommandLine(std::string_view msiexecPath, std::string_view packagePath,
                                              std::string_view logPath, const MsiexecSwitches& switches = {});

// The logs of one run of the setup program go into a folder of their own,
// made new (never one that exists already) in the system's own temporary
// folder (%SystemRoot%\Temp), where standard users may create items but
// not remove or rename those of others: "TarniGPS-<stamp>-<n>", n counting
// up from 1 until a name is free. Its permissions, set as it is made and
// not inherited, owned by Administrators: full control for SYSTEM and Administrators, reading for
// Users, and reading alone for its owner as such (OWNER RIGHTS), so that
// no one but an administrator can put or change a file in it, whoever
// becomes its owner.
std::string LogFolderName(std::string_view stamp, unsigned n);
inline constexpr const char* kLogFolderSecurity =
    "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)(A;OICI;FRFX;;;S-1-3-4)";

// Name of a log file for one run of one package: "<package name>.<stamp>.<n>.log",
// the stamp being the caller's text for the moment of the run (digits), n
// counting up from 1 until a name is free. Characters that cannot stand in a
// file name are replaced with '_'.
std::string LogFileName(std::string_view packagePath, std::string_view stamp, unsigned n);

// The log's first line: which command ran, so that the log names its package
// even when Windows Installer stops before it writes the package's path.
std::string LogHeader(std::string_view commandLine);

enum class ExitKind { Success, Cancelled, Busy, Failure };

// 0, 1641 (restart started) and 3010 (restart needed) are success, 1602 the
// user's cancel, 1618 another installation running; anything else a failure.
ExitKind ClassifyExitCode(std::uint32_t code);

inline constexpr int kBusyRetries = 3;  // further runs after a 1618
inline constexpr unsigned kBusyRetryDelayMs = 3000;

// One run of the package: whether the child could be started, and its exit
// code (or, when it could not be started, the system error code).
struct RunOutcome {
  bool started = false;
  std::uint32_t code = 0;
  std::string logPath;  // UTF-8; the log this run wrote
};

struct InstallOutcome {
  ExitKind kind = ExitKind::Failure;
  RunOutcome lastRun;
  // Not run at all: the package is not the one the medium's payload list
  // names (the text says which file and why).
  std::optional<std::string> refusal{};
};

inline constexpr const char* kRestartNeededText = "Для завершения установки необходимо перезагрузить Windows";

// Whether a successful installation asked for Windows to be restarted
// (3010), or has begun the restart itself (1641).
bool NeedsRestart(const InstallOutcome& outcome);

// Runs the package until it is not busy or the retries are used up, sleeping
// between runs. A child that could not be started is a failure.
InstallOutcome InstallWithRetry(const std::function<RunOutcome()>& run,
                                const std::function<void(unsigned ms)>& sleep);

// "Не удалось установить базу города <caption> (код <code>)" and the log line.
std::string CityFailureMessage(std::string_view caption, const RunOutcome& run);
// "Не удалось установить оболочку ДубльГИС (код <code>)" and the log line.
std::string ShellFailureMessage(const RunOutcome& run);

}  // namespace tarni::installer
