// Step results and the run's exit code.
#include "tarni/installer/exit_code.h"

#include "tarni/installer/command_line.h"

namespace tarni::installer {
// Turns the outcomes of package runs into step results, and the step results into one exit code
// for the process. A city's entry becomes a report with its text and log path, using ResultOf when
// only the package's exit code explains the failure. ExitTally keeps the latest result of each
// step under a mutex, so recording and reading may happen on different threads, and ExitCode maps
// the gravest one.
std::string CityStep(std::size_t index) { return "city " + CityPackageName(InstallerCities().at(index)); }

StepResult ResultOf(const InstallOutcome& outcome) {
  switch (outcome.kind) {
    case ExitKind::Success:
      return NeedsRestart(outcome) ? StepResult::RestartNeeded : StepResult::Done;
    case ExitKind::Cancelled:
      return StepResult::Cancelled;
    case ExitKind::Busy:
      return StepResult::Busy;
    case ExitKind::Failure:
      break;
  }
  // Looks at the code again because InstallWithRetry gives Failure when its retries run out. A
  // started run that ended with 1618 becomes Busy here and one with 1603 becomes Failed; the code
  // of a run that never started is not consulted.
  return outcome.lastRun.started && ClassifyExitCode(outcome.lastRun.code) == ExitKind::Busy ? StepResult::Busy
                                                                                             : StepResult::Failed;
}

StepReport CityReport(const EntryReport& entry) {
  const InstallerCity& city = InstallerCities().at(entry.index);
  StepReport report{.step = CityStep(entry.index), .packageLog = entry.run.logPath};
  const std::string caption = city.caption;
  switch (entry.outcome) {
    case EntryOutcome::RestartNeeded:
      report.result = StepResult::RestartNeeded;
      report.text = "База города " + caption + " установлена. " + kRestartNeededText;
      break;
    case EntryOutcome::Missing:
      report.result = StepResult::Failed;
      report.text = MissingBaseMessage(city);
      break;
    case EntryOutcome::Cancelled:
      report.result = StepResult::Cancelled;
      report.text = "Установка базы города " + caption + " отменена";
      break;
    case EntryOutcome::Failed:
      // The package's log has a column of its own.
      report.result = entry.error.empty() ? ResultOf({ExitKind::Failure, entry.run}) : StepResult::Failed;
      // The empty third field is the log path, which makes CityFailureMessage leave out its log
      // line.
      report.text =
          entry.error.empty() ? CityFailureMessage(caption, {entry.run.started, entry.run.code, {}}) : entry.error;
      break;
    default:
      // Leaves report.result at the value StepReport starts with.
      report.text = "База города " + caption + " установлена";
  }
  return report;
}

int ExitCodeOf(StepResult result) {
  switch (result) {
    case StepResult::Started:
    case StepResult::Done:
      return deployment::kExitDone;
    case StepResult::RestartNeeded:
      return deployment::kExitRestartNeeded;
    case StepResult::Cancelled:
      return deployment::kExitCancelled;
    case StepResult::Busy:
      return deployment::kExitAnotherRun;
    case StepResult::Failed:
      break;
  }
  return deployment::kExitFailed;
}

void ExitTally::Record(const std::string& step, StepResult result) {
  std::lock_guard lock(mutex_);
  for (auto& [known, latest] : latest_)
    if (known == step) {
      // A repeated step replaces its earlier result, so a city that failed and then succeeded on a
      // second try no longer weighs on the exit code.
      latest = result;
      return;
    }
  latest_.emplace_back(step, result);
}

int ExitTally::ExitCode() const {
  std::lock_guard lock(mutex_);
  // The results stand in the order of their gravity.
  StepResult gravest = StepResult::Done;
  for (const auto& [step, result] : latest_)
    if (result > gravest) gravest = result;
  // With nothing recorded this is still Done, which gives kExitDone.
  return ExitCodeOf(gravest);
}

}  // namespace tarni::installer
