// How each step of a setup run ended, and the exit code that follows: the
// same in a windowed run and a silent one, so that deployment tools can tell
// success from failure.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tarni/deployment/session.h"
#include "tarni/installer/package_run.h"
#include "tarni/installer/worker.h"

namespace tarni::installer {

// In the order of their gravity (ExitTally).
enum class StepResult {
  Started,  // begun, its parts report for themselves (a city pass)
  Done,
  RestartNeeded,  // done; Windows must be restarted to finish
  Cancelled,      // the user cancelled it (or closed the window meanwhile)
  Busy,           // Windows Installer stayed busy with another installation
  Failed,
};

// The steps as the run log names them.
inline constexpr const char* kShellStep = "shell";
inline constexpr const char* kCitiesStep = "cities";
inline constexpr const char* kDeploymentStep = "deployment";
// "city <package name>" ("city Omsk").
std::string CityStep(std::size_t index);

struct StepReport {
  std::string step{};
  StepResult result = StepResult::Done;
  std::string text{};        // what the user is (or would be) told, UTF-8
  std::string packageLog{};  // the Windows Installer log of the step's package, when one ran
};

// Where the presenter and the worker report each step's end.
class StepRecorder {
 public:
  virtual ~StepRecorder() = default;
  virtual void Record(const StepReport& report) = 0;
};

// What one installation came to: Busy when Windows Installer was still busy
// (1618) after the retries.
StepResult ResultOf(const InstallOutcome& outcome);

// The report of a city of a pass.
StepReport CityReport(const EntryReport& entry);

// 0, 3010, 1602, 1618 or 1603 (Started and Done are 0).
int ExitCodeOf(StepResult result);

// A run's exit code: each step counts with its latest result (a step done
// again after it failed is done), and the gravest decides: failed (1603),
// busy (1618), cancelled (1602), restart needed (3010), else 0.
// Thread-safe: the worker records from its own thread.
class ExitTally {
 public:
  void Record(const std::string& step, StepResult result);
  int ExitCode() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, StepResult>> latest_;  // a few steps: searched in turn
};

}  // namespace tarni::installer
