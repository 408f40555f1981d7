// InstallationThread: the worker that installs the ticked city bases one
// after another, so that the window stays live while a package installs.
#pragma once
#include <thread>

#include "tarni/install/worker.h"

namespace tarni::installer {

class TInstallForm;

class InstallationThread : private install::PassHost {
 public:
  // The thread exists from here on but does nothing until Start.
  explicit InstallationThread(TInstallForm& form);
  InstallationThread(const InstallationThread&) = delete;
  InstallationThread& operator=(const InstallationThread&) = delete;
  ~InstallationThread() override;

  // Window's thread only.
  void Start() { control_.Start(); }
  void Cancel() { control_.Cancel(); }
  install::WorkerState state() const { return control_.state(); }

 private:
  void Execute();

  bool IsTicked(std::size_t index) override;
  std::optional<std::string> FindPackage(const char* pattern) override;
  install::InstallOutcome Install(const std::string& packagePath) override;
  void ReportMissing(std::size_t index) override;
  void Untick(std::size_t index) override;
  void ReportFailure(std::size_t index, const std::string& message) override;

  TInstallForm& form_;
  install::PassControl control_;
  std::thread thread_;
};

}  // namespace tarni::installer
