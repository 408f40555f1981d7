// The city base installation worker, without its thread: the pass state that
// start and cancel act on, the ticked-box copy the worker reads, and what the
// worker does for one entry of the installer city list.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "tarni/installer/city_list.h"
#include "tarni/installer/package_run.h"

namespace tarni::installer {

enum class WorkerState { Idle, InPass, Stopped };

// Start and cancel are requests from the window's thread; the worker asks for
// its next entry before each one, so it stops only between entries, holding
// nothing.
class PassControl {
 public:
  // Idle: a new pass from entry 1. Stopped: the pass goes on with its next
  // entry. In a pass: nothing.
  void Start();
  // In a pass: no further entry is begun until the next start (once the
  // last entry is under way, the pass simply ends). Otherwise nothing.
  void Cancel();
  WorkerState state() const;

  // The index of the entry due now, if any. Taking the index past the last
  // entry ends the pass (the worker goes idle).
  std::optional<std::size_t> TakeEntry();
  // Blocks until an entry is due; nothing once Shutdown was called.
  std::optional<std::size_t> WaitForEntry();
  void Shutdown();

 private:
  std::optional<std::size_t> TakeEntryLocked();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  WorkerState state_ = WorkerState::Idle;
  std::size_t next_ = 0;
  bool shutdown_ = false;
};

// The ticked state of the 22 boxes, kept up to date by the window and read by
// the worker from its own thread.
class TickedBoxes {
 public:
  void Set(std::size_t index, bool ticked) { boxes_.at(index).store(ticked); }
  bool Get(std::size_t index) const { return boxes_.at(index).load(); }
  bool Any() const;

 private:
  std::array<std::atomic<bool>, kInstallerCityCount> boxes_{};
};

// What one entry needs from the outside world. The three reporting calls are
// synchronised steps: they run on the window's thread and return when done.
class PassHost {
 public:
  virtual ~PassHost() = default;
  virtual bool IsTicked(std::size_t index) = 0;
  // Full path of the first item in the installer folder matching the pattern.
  virtual std::optional<std::string> FindPackage(const char* pattern) = 0;
  virtual InstallOutcome Install(const std::string& packagePath) = 0;
  virtual void ReportMissing(std::size_t index) = 0;  // message, then untick
  virtual void Untick(std::size_t index) = 0;
  virtual void ReportFailure(std::size_t index, const std::string& message) = 0;  // box stays ticked
};

// Runs a step (a synchronised step on the window's thread, or one entry on
// the worker) and hands the text of any error that escapes it to `report`,
// which shows it in the standard error box: no error is lost on the way.
void RunReportingErrors(const std::function<void()>& step, const std::function<void(const std::string&)>& report);

// One entry of a pass: skip an unticked box; report a missing package; else
// install it and untick the box, unless the installation failed, which is
// reported and leaves the box ticked for the next pass.
void ProcessEntry(PassHost& host, std::size_t index);

}  // namespace tarni::installer
