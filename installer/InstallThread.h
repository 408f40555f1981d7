// InstallationThread: the worker that installs the ticked city bases one
// after another, so that the window stays live while a package installs.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tarni/installer/worker.h"
#include "tarni/message.h"

namespace tarni::installer {

class HeldPackage;

// What the worker needs of the setup window (or, in a run without a
// window, of what stands in its place).
class WorkerWindow {
 public:
  virtual ~WorkerWindow() = default;
  // Thread-safe.
  virtual bool closing() const = 0;
  // Set once the window begins closing; ends the worker's waits.
  virtual HANDLE closingEvent() const = 0;
  virtual bool IsTicked(std::size_t index) const = 0;
  // Runs the step on the window's thread and waits until it is done.
  virtual void Synchronize(const std::function<void()>& step) = 0;
  // Inside a synchronised step.
  virtual void ShowMessage(const std::string& utf8, MessageIcon icon) = 0;
  virtual void SetCityTicked(std::size_t index, bool ticked) = 0;
  // On the worker's thread: how a ticked city's entry ended.
  virtual void EntryEnded(const EntryReport& report) = 0;
};

class InstallationThread : private PassHost {
 public:
  // The thread exists from here on but does nothing until Start.
  explicit InstallationThread(WorkerWindow& form);
  InstallationThread(const InstallationThread&) = delete;
  InstallationThread& operator=(const InstallationThread&) = delete;
  // Stops the worker (see Stop) and joins its thread.
  ~InstallationThread() override;

  // Window's thread only.
  void Start() { control_.Start(); }
  void Cancel() { control_.Cancel(); }
  // The program is ending: no further entry is begun. The entry under way
  // ends soon, as its waits end with the window's closing event.
  void Stop() { control_.Shutdown(); }
  // Stops the worker and waits until its thread has ended.
  void Join();
  // Returns once no pass is under way.
  void WaitUntilNoPass() { control_.WaitUntilNoPass(); }
  // After Join: whether a pass was left with cities not reached.
  bool PassUnfinished() const { return control_.PassUnfinished(); }

 private:
  bool IsTicked(std::size_t index) override;
  std::optional<PayloadList> Payload() override;
  // The package found is held from here until its installation has ended.
  std::optional<std::string> FindPackage(const std::string& name) override;
  InstallOutcome Install(const std::string& packagePath, const PayloadFile& listed) override;
  void ReportMissing(std::size_t index) override;
  void Untick(std::size_t index) override;
  void ReportFailure(std::size_t index, const std::string& message) override;
  void ReportMessage(const std::string& message) override;
  void ReportError(const std::string& text) override;
  void EntryEnded(const EntryReport& report) override { form_.EntryEnded(report); }

  WorkerWindow& form_;
  PassControl control_;
  std::unique_ptr<HeldPackage> held_;  // the worker's own
  std::thread thread_;
};

}  // namespace tarni::installer
