// Pass state and per-entry logic of the city base installation worker.
#include "tarni/installer/worker.h"

#include <exception>

namespace tarni::installer {

void PassControl::Start() {
  std::lock_guard lock(mutex_);
  if (state_ == WorkerState::Idle) next_ = 0;
  state_ = WorkerState::InPass;
  wake_.notify_all();
}

void PassControl::Cancel() {
  std::lock_guard lock(mutex_);
  if (state_ != WorkerState::InPass) return;
  if (next_ < kInstallerCityCount) {
    state_ = WorkerState::Stopped;
  } else {  // the last entry is under way: nothing is left to stop
    state_ = WorkerState::Idle;
    next_ = 0;
  }
}

WorkerState PassControl::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<std::size_t> PassControl::TakeEntryLocked() {
  if (state_ != WorkerState::InPass) return std::nullopt;
  if (next_ < kInstallerCityCount) return next_++;
  state_ = WorkerState::Idle;
  next_ = 0;
  return std::nullopt;
}

std::optional<std::size_t> PassControl::TakeEntry() {
  std::lock_guard lock(mutex_);
  return TakeEntryLocked();
}

std::optional<std::size_t> PassControl::WaitForEntry() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (shutdown_) return std::nullopt;
    if (auto entry = TakeEntryLocked()) return entry;
    wake_.wait(lock);
  }
}

void PassControl::Shutdown() {
  std::lock_guard lock(mutex_);
  shutdown_ = true;
  wake_.notify_all();
}

bool TickedBoxes::Any() const {
  for (const auto& box : boxes_)
    if (box.load()) return true;
  return false;
}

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
  report(error);
}

void ProcessEntry(PassHost& host, std::size_t index) {
  if (!host.IsTicked(index)) return;
  const InstallerCity& city = InstallerCities().at(index);
  const std::optional<std::string> package = host.FindPackage(city.pattern);
  if (!package) {
    host.ReportMissing(index);
    return;
  }
  const InstallOutcome outcome = host.Install(*package);
  if (outcome.kind == ExitKind::Failure)
    host.ReportFailure(index, CityFailureMessage(city.caption, outcome.lastRun));
  else
    host.Untick(index);
}

}  // namespace tarni::installer
