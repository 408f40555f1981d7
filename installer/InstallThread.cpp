// The worker's body and its steps. It never touches a control itself: every
// change of a box and every message is a synchronised step that the window's
// thread runs while the worker waits.
#include "InstallThread.h"

#include <windows.h>

#include "InstallMain.h"
#include "PackageRunner.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {

InstallationThread::InstallationThread(TInstallForm& form) : form_(form), thread_([this] { Execute(); }) {}

InstallationThread::~InstallationThread() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void InstallationThread::Execute() {
  while (const auto entry = control_.WaitForEntry()) {
    // An entry that fails unexpectedly is reported and skipped; the pass
    // goes on and the worker stays usable.
    RunReportingErrors([&] { ProcessEntry(*this, *entry); }, [&](const std::string& text) { ReportError(text); });
  }
}

bool InstallationThread::IsTicked(std::size_t index) { return !form_.closing() && form_.IsTicked(index); }

std::optional<std::string> InstallationThread::FindPackage(const char* pattern) {
  const std::wstring folder = win::ExeFolder();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + win::Widen(pattern)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return win::Narrow(folder + found.cFileName);
}

InstallOutcome InstallationThread::Install(const std::string& packagePath) {
  if (form_.closing()) return {ExitKind::Cancelled, {}};
  // When the window closes meanwhile, the wait ends and the installation
  // goes on as a process of its own.
  return InstallPackage(win::Widen(packagePath), WaitStyle{nullptr, form_.closingEvent()});
}

void InstallationThread::ReportMissing(std::size_t index) {
  form_.Synchronize([&] {
    form_.ShowMessage(MissingBaseMessage(InstallerCities()[index]), MessageIcon::None);
    form_.SetCityTicked(index, false);
  });
}

void InstallationThread::Untick(std::size_t index) {
  form_.Synchronize([&] { form_.SetCityTicked(index, false); });
}

void InstallationThread::ReportFailure(std::size_t, const std::string& message) { ReportError(message); }

void InstallationThread::ReportError(const std::string& text) {
  form_.Synchronize([&] { form_.ShowMessage(text, MessageIcon::Error); });
}

}  // namespace tarni::installer
