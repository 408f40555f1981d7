// InstallationThread: the worker that installs the ticked city bases one
// after another, so that the window stays live while a package installs.
#pragma once
#include <memory>
#include <thread>

#include "tarni/installer/worker.h"

namespace tarni::installer {

class HeldPackage;
class TInstallForm;

class InstallationThread : private PassHost {
 public:
  // The thread exists from here on but does nothing until Start.
  explicit InstallationThread(TInstallForm& form);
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

 private:
  bool IsTicked(std::size_t index) override;
  // The package found is held from here until its installation has ended.
  std::optional<std::string> FindPackage(const char* pattern) override;
  InstallOutcome Install(const std::string& packagePath) override;
  void ReportMissing(std::size_t index) override;
  void Untick(std::size_t index) override;
  void ReportFailure(std::size_t index, const std::string& message) override;
  void ReportMessage(const std::string& message) override;
  void ReportError(const std::string& text) override;

  TInstallForm& form_;
  PassControl control_;
  std::unique_ptr<HeldPackage> held_;  // the worker's own
  std::thread thread_;
};

}  // namespace tarni::installer
