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
#include "tarni/installer/payload.h"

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
  // Whether an entry is due now: false once the pass has reached its end
  // or is stopped by cancel.
  bool EntryDue() const;
  // Blocks until an entry is due; nothing once Shutdown was called.
  std::optional<std::size_t> WaitForEntry();
  void Shutdown();
  // Blocks until no pass is under way (idle, or stopped by cancel), or
  // Shutdown was called.
  void WaitUntilNoPass();
  // Once the worker has ended: whether a pass was left with entries not
  // begun (stopped by cancel, or by the program's end).
  bool PassUnfinished() const;

 private:
  std::optional<std::size_t> TakeEntryLocked();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable noPass_;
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

// What became of one entry of a pass.
enum class EntryOutcome {
  NotTicked,
  Missing,        // reported, box unticked
  Installed,      // box unticked
  RestartNeeded,  // installed; Windows must be restarted to finish (3010, 1641)
  Cancelled,      // the user cancelled it in Windows Installer: box stays ticked, no message
  Failed,         // reported, box stays ticked for the next pass
};

// How one entry of a pass ended: its outcome, the package's last run when
// one was started, and the text of an error that escaped the entry.
struct EntryReport {
  std::size_t index = 0;
  EntryOutcome outcome{};
  RunOutcome run{};
  std::string error{};
};

// What one entry needs from the outside world. The reporting calls are
// synchronised steps: they run on the window's thread and return when done.
class PassHost {
 public:
  virtual ~PassHost() = default;
  virtual bool IsTicked(std::size_t index) = 0;
  // The medium's payload list the program carries; nothing in a plain build.
  virtual std::optional<PayloadList> Payload() = 0;
  // Full path of the installer folder's item with this name, held from now
  // on; nothing when there is none.
  virtual std::optional<std::string> FindPackage(const std::string& name) = 0;
  // Installs the package found, once what its held handle reads is as
  // `listed` (else not run: the outcome's refusal says why).
  virtual InstallOutcome Install(const std::string& packagePath, const PayloadFile& listed) = 0;
  virtual void ReportMissing(std::size_t index) = 0;  // message, then untick
  virtual void Untick(std::size_t index) = 0;
  virtual void ReportFailure(std::size_t index, const std::string& message) = 0;  // box stays ticked
  // A message once installations of the pass are over (Windows must be
  // restarted), or the text of an error that escaped an entry.
  virtual void ReportMessage(const std::string& message) = 0;
  virtual void ReportError(const std::string& text) = 0;
  // Every entry that was ticked, once it has ended (for the run's exit code
  // and log; not a synchronised step).
  virtual void EntryEnded(const EntryReport&) {}
};

// Runs a step (a synchronised step on the window's thread, or one entry on
// the worker) and hands the text of any error that escapes it to `report`,
// which shows it in the standard error box: no error is lost on the way.
// An error escaping `report` itself is dropped: there is nothing left to
// tell it with.
void RunReportingErrors(const std::function<void()>& step, const std::function<void(const std::string&)>& report);

// One entry of a pass: skip an unticked box; report a missing package (none
// on the payload list matches the city's pattern: a package the list does
// not name is never run); fail a city whose listed package is missing or
// not as listed, naming the city and the file, or when there is no list;
// else install it. An installed package (also one that needs a restart) unticks
// the box; a cancelled one leaves it ticked without a word; a failed one is
// reported and leaves it ticked for the next pass. A ticked entry's end is
// told to EntryEnded.
EntryOutcome ProcessEntry(PassHost& host, std::size_t index);

// The worker's body: takes each entry as it falls due and processes it (an
// error escaping an entry is reported, and the pass goes on). Whenever no
// entry is due any more (the pass ended, or was stopped by cancel) after
// installations that asked for a restart, one message says that Windows
// must be restarted. Returns once the control is shut down.
void RunWorker(PassControl& control, PassHost& host);

}  // namespace tarni::installer
