// What the setup program and the uninstaller share about a run: the exit
// codes that deployment tools read, the lock that keeps two of them from
// running at once, and how a switch of their command lines is spelt.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarni::deployment {

// Exit codes: Windows Installer's own, which Intune, Configuration Manager,
// winget and batch files understand.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBadCommandLine = 87;   // ERROR_INVALID_PARAMETER
inline constexpr int kExitCancelled = 1602;      // ERROR_INSTALL_USEREXIT
inline constexpr int kExitFailed = 1603;         // ERROR_INSTALL_FAILURE
inline constexpr int kExitAnotherRun = 1618;     // ERROR_INSTALL_ALREADY_RUNNING
inline constexpr int kExitRestartNeeded = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED

// A mutex in the global namespace, held by a setup program or an
// uninstaller for its whole run, so that two of them never work on the
// same files and uninstall entry at once (in any session of the machine).
// Only SYSTEM and Administrators may open it; Administrators own it.
inline constexpr const char* kRunMutexName = "Global\\TarniGPS.SetupOrRemoval";
inline constexpr const char* kRunMutexSecurity = "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
inline constexpr const char* kAnotherRunText =
    "Программа установки или удаления TarniGPS уже работает. Дождитесь её окончания и повторите попытку.";

// One argument read as a switch: "/name", "-name", "/name=value" or
// "/name:value" (the value after the first '=' or ':'), the name in Latin
// lower case. Nothing when the argument starts with neither '/' nor '-' or
// has no name.
struct Switch {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const Switch&) const = default;
};
std::optional<Switch> ReadSwitch(std::string_view argument);

// The spellings of "run without a window and ask nothing", by name:
// s, quiet, q, qn, silent, verysilent.
bool IsSilentSwitch(std::string_view name);

}  // namespace tarni::deployment
