// Pass state and per-entry logic of the city base installation worker.
#include "tarni/installer/worker.h"

#include <exception>

namespace tarni::installer {

// From Idle the pass begins at the first entry. From Stopped next_ is kept, so the pass resumes
// with the entry after the last one taken.
void PassControl::Start() {
  std::lock_guard lock(mutex_);
  if (state_ == WorkerState::Idle) next_ = 0;
  state_ = WorkerState::InPass;
  wake_.notify_all();
}

// Ends the pass between entries: an entry already taken is not interrupted here, only the
// following ones are withheld.
void PassControl::Cancel() {
  std::lock_guard lock(mutex_);
  if (state_ != WorkerState::InPass) return;
  if (next_ < kInstallerCityCount) {
    state_ = WorkerState::Stopped;
  } else {  // the last entry is under way: nothing is left to stop
    state_ = WorkerState::Idle;
    next_ = 0;
  }
  noPass_.notify_all();
}

WorkerState PassControl::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// The caller must hold mutex_. The index moves on when an entry is handed out, but the pass goes
// Idle only on the call after the last one. Unless cancelled, it therefore still counts as running
// while the last entry is being installed.
std::optional<std::size_t> PassControl::TakeEntryLocked() {
  if (state_ != WorkerState::InPass) return std::nullopt;
  if (next_ < kInstallerCityCount) return next_++;
  state_ = WorkerState::Idle;
  next_ = 0;
  noPass_.notify_all();
  return std::nullopt;
}

std::optional<std::size_t> PassControl::TakeEntry() {
  std::lock_guard lock(mutex_);
  return TakeEntryLocked();
}

bool PassControl::EntryDue() const {
  std::lock_guard lock(mutex_);
  return state_ == WorkerState::InPass && next_ < kInstallerCityCount;
}

// Blocks the worker until an entry is due or shutdown. The state is checked again after every
// wake-up, and the mutex is held from check to wait, so a Start in between is not missed.
std::optional<std::size_t> PassControl::WaitForEntry() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (shutdown_) return std::nullopt;
    if (auto entry = TakeEntryLocked()) return entry;
    wake_.wait(lock);
  }
}

// Wakes both kinds of waiters, as either would otherwise sleep on. Entries still left are not
// handed out any more.
void PassControl::Shutdown() {
  std::lock_guard lock(mutex_);
  shutdown_ = true;
  wake_.notify_all();
  noPass_.notify_all();
}

// A stopped pass counts as no pass, so after Cancel this can return while the entry taken before
// it is still being worked on.
void PassControl::WaitUntilNoPass() {
  std::unique_lock lock(mutex_);
  noPass_.wait(lock, [&] { return shutdown_ || state_ != WorkerState::InPass; });
}

// The last entry under way does not count as unfinished, matching Cancel, which then has nothing
// to stop.
bool PassControl::PassUnfinished() const {
  std::lock_guard lock(mutex_);
  return state_ == WorkerState::Stopped || (state_ == WorkerState::InPass && next_ < kInstallerCityCount);
}

bool TickedBoxes::Any() const {
  for (const auto& box : boxes_)
    if (box.load()) return true;
  return false;
}

// Lets no exception out of step or report, so one failing entry cannot end the worker's loop.
void RunReportingErrors(const std::function<void()>& step, const std::function<void(const std::string&)>& report) {
  std::string error;
  try {
    step();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unexpected error";
  }
  try {
    report(error);
  } catch (...) {
  }
}

namespace {

// A ticked city that is not installed because of the payload list.
EntryOutcome Refused(PassHost& host, EntryReport& report, std::string text) {
  // Must come before the next line, which moves the text away.
  host.ReportFailure(report.index, text);
  report.error = std::move(text);
  return EntryOutcome::Failed;
}

// Checks the payload list, then the listed package, then the file on the medium, and installs only
// when all three are there. A city not on the list is Missing; a listed one without its file is
// refused with a message.
EntryOutcome InstallEntry(PassHost& host, EntryReport& report) {
  const std::size_t index = report.index;
  const InstallerCity& city = InstallerCities().at(index);
  const std::optional<PayloadList> payload = host.Payload();
  if (!payload) return Refused(host, report, CityRefusedMessage(city.caption, kMediumIncompleteText));
  const PayloadFile* listed = ListedCityPackage(*payload, city.pattern);
  if (!listed) {
    host.ReportMissing(index);
    return EntryOutcome::Missing;
  }
  const std::optional<std::string> package = host.FindPackage(listed->name);
  if (!package)
    return Refused(host, report,
                   CityRefusedMessage(city.caption, PayloadRefusedMessage(listed->name, PayloadVerdict::Missing)));
  const InstallOutcome outcome = host.Install(*package, *listed);
  // A refusal is handled before the exit kinds, and the report then carries an error text instead
  // of a run.
  if (outcome.refusal) return Refused(host, report, CityRefusedMessage(city.caption, *outcome.refusal));
  report.run = outcome.lastRun;
  switch (outcome.kind) {
    case ExitKind::Cancelled:
      return EntryOutcome::Cancelled;
    case ExitKind::Success:
      // Only success clears the tick, so a failed or cancelled city stays chosen for another pass.
      host.Untick(index);
      return NeedsRestart(outcome) ? EntryOutcome::RestartNeeded : EntryOutcome::Installed;
    default:
      host.ReportFailure(index, CityFailureMessage(city.caption, outcome.lastRun));
      return EntryOutcome::Failed;
  }
}

}  // namespace

// An unticked city ends without an EntryEnded call. For a ticked one the call is made here, or by
// RunWorker when the installation throws.
EntryOutcome ProcessEntry(PassHost& host, std::size_t index) {
  if (!host.IsTicked(index)) return EntryOutcome::NotTicked;
  EntryReport report{.index = index};
  report.outcome = InstallEntry(host, report);
  host.EntryEnded(report);
  return report.outcome;
}

void RunWorker(PassControl& control, PassHost& host) {
  const auto reportError = [&](const std::string& text) { host.ReportError(text); };
  bool restartNeeded = false;
  // The loop ends only at shutdown; between passes the worker sleeps inside WaitForEntry.
  while (const auto entry = control.WaitForEntry()) {
    RunReportingErrors(
        [&] {
          if (ProcessEntry(host, *entry) == EntryOutcome::RestartNeeded) restartNeeded = true;
        },
        [&](const std::string& text) {
          reportError(text);
          EntryReport failed;
          failed.index = *entry;
          failed.outcome = EntryOutcome::Failed;
          failed.error = text;
          host.EntryEnded(failed);
        });
    // The restart message waits until no further entry is due, so several cities that need a
    // restart give one message, also when the pass was cancelled. The flag is cleared first, so a
    // throwing report does not repeat it.
    if (restartNeeded && !control.EntryDue()) {
      restartNeeded = false;
      RunReportingErrors([&] { host.ReportMessage(kRestartNeededText); }, reportError);
    }
  }
}

}  // namespace tarni::installer
