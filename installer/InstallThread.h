// InstallationThread: the worker that installs the ticked city bases one
// after another, so that the window stays live while a package installs.
#pragma once
#include <thread>

#include "tarni/installer/worker.h"

namespace tarni::installer {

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
  void Execute();

  bool IsTicked(std::size_t index) override;
  std::optional<std::string> FindPackage(const char* pattern) override;
  InstallOutcome Install(const std::string& packagePath) override;
  void ReportMissing(std::size_t index) override;
  void Untick(std::size_t index) override;
  void ReportFailure(std::size_t index, const std::string& message) override;
  void ReportError(const std::string& text);

  TInstallForm& form_;
  PassControl control_;
  std::thread thread_;
};

}  // namespace tarni::installer
