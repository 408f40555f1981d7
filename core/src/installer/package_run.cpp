// Windows Installer command line, logs, exit codes and failure messages.
#include "tarni/installer/package_run.h"

namespace tarni::installer {
namespace {

// Composes the msiexec command line and the names of its logs, runs a package with retries, and
// interprets the exit code. The process start and the wait are functions passed in by the caller,
// so this code only decides when to use them. The failure texts take the same RunOutcome that the
// retry loop returns and mention a log only if it has a path.
bool Quotable(std::string_view path) {
  return !path.empty() && path.find('"') == std::string_view::npos && path.back() != '\\';
}

std::string Quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

std::string LogLine(const RunOutcome& run) {
  if (run.logPath.empty()) return {};
  return "\nЖурнал установки: " + run.logPath;
}

}  // namespace

std::optional<std::string> InstallCommandLine(std::string_view msiexecPath, std::string_view packagePath,
                                              std::string_view logPath, const MsiexecSwitches& switches) {
  // Such paths are refused, not escaped. One ending in a backslash, as in "C:\logs\", would turn
  // the closing quote into a literal one and swallow the next argument.
  if (!Quotable(msiexecPath) || !Quotable(packagePath)) return std::nullopt;
  std::string line = Quoted(msiexecPath) + " /i " + Quoted(packagePath);
  if (switches.quiet) line += " /qn";
  if (switches.noRestart) line += " /norestart";
  if (logPath.empty()) return line;
  if (!Quotable(logPath)) return std::nullopt;
  // The plus makes msiexec append, so text already in the log is kept.
  return line + " /l*v+ " + Quoted(logPath);
}

std::string LogFileName(std::string_view packagePath, std::string_view stamp, unsigned n) {
  std::string name = FileNamePart(packagePath);
  // Without the cast, bytes above 0x7F would be negative where char is signed, and UTF-8 letters
  // would all become underscores.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  if (name.empty()) name = "package";
  return name + "." + std::string(stamp) + "-" + std::to_string(n) + ".log";
}

std::string LogFolderName(std::string_view stamp, unsigned n) {
  return "TarniGPS-" + std::string(stamp) + "-" + std::to_string(n);
}

std::string LogHeader(std::string_view commandLine) {
  return "=== Installer: " + std::string(commandLine) + " ===\r\n";
}

ExitKind ClassifyExitCode(std::uint32_t code) {
  switch (code) {
    case 0:     // ERROR_SUCCESS
    case 1641:  // ERROR_SUCCESS_REBOOT_INITIATED
    case 3010:  // ERROR_SUCCESS_REBOOT_REQUIRED
      return ExitKind::Success;
    case 1602:  // ERROR_INSTALL_USEREXIT
      return ExitKind::Cancelled;
    case 1618:  // ERROR_INSTALL_ALREADY_RUNNING
      return ExitKind::Busy;
    default:
      return ExitKind::Failure;
  }
}

bool NeedsRestart(const InstallOutcome& outcome) {
  return outcome.kind == ExitKind::Success && (outcome.lastRun.code == 3010 || outcome.lastRun.code == 1641);
}

InstallOutcome InstallWithRetry(const std::function<RunOutcome()>& run,
                                const std::function<void(unsigned ms)>& sleep) {
  // Attempts count from 0, so a kBusyRetries of 3 would mean at most four runs with three waits
  // between them.
  for (int attempt = 0;; ++attempt) {
    RunOutcome outcome = run();
    if (!outcome.started) return {ExitKind::Failure, std::move(outcome)};
    const ExitKind kind = ClassifyExitCode(outcome.code);
    if (kind != ExitKind::Busy) return {kind, std::move(outcome)};
    // Gives up without another wait. The code 1618 stays in lastRun for callers that need to tell
    // this from other failures.
    if (attempt == kBusyRetries) return {ExitKind::Failure, std::move(outcome)};
    sleep(kBusyRetryDelayMs);
  }
}

std::string CityFailureMessage(std::string_view caption, const RunOutcome& run) {
  return "Не удалось установить базу города " + std::string(caption) + " (код " + std::to_string(run.code) +
         ")" + LogLine(run);
}

std::string ShellFailureMessage(const RunOutcome& run) {
  return "Не удалось установить оболочку ДубльГИС (код " + std::to_string(run.code) + ")" + LogLine(run);
}

}  // namespace tarni::installer
