// The worker's body and its steps. It never touches a control itself: every
// change of a box and every message is a synchronised step that the window's
// thread runs while the worker waits.
#include "InstallThread.h"

#include <windows.h>

#include "PackageRunner.h"
#include "Payload.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {

InstallationThread::InstallationThread(WorkerWindow& form)
    : form_(form), thread_([this] { RunWorker(control_, *this); }) {}

InstallationThread::~InstallationThread() { Join(); }

void InstallationThread::Join() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

bool InstallationThread::IsTicked(std::size_t index) { return !form_.closing() && form_.IsTicked(index); }

std::optional<PayloadList> InstallationThread::Payload() { return OwnPayloadList(); }

std::optional<std::string> InstallationThread::FindPackage(const std::string& name) {
  held_.reset();
  const std::wstring folder = win::ExeFolder();
  if (folder.empty()) return std::nullopt;  // never a search of the current folder
  // Held from now on, so that what Windows Installer reads is what was
  // checked; a name that is not there is no package.
  auto package = std::make_unique<HeldPackage>(folder + win::Widen(name));
  if (!package->held() && (package->error() == ERROR_FILE_NOT_FOUND || package->error() == ERROR_PATH_NOT_FOUND))
    return std::nullopt;
  held_ = std::move(package);
  return win::Narrow(held_->path());
}

InstallOutcome InstallationThread::Install(const std::string& packagePath, const PayloadFile& listed) {
  const std::unique_ptr<HeldPackage> package = std::move(held_);
  if (!package || win::Narrow(package->path()) != packagePath) return {};  // not the package found
  if (form_.closing()) return {ExitKind::Cancelled, {}};
  // Read through the handle that stays open while Windows Installer runs it.
  if (package->held())
    if (std::optional<std::string> refusal = PayloadRefusal(package->handle(), package->path(), listed))
      return {ExitKind::Failure, {}, std::move(refusal)};
  // When the window closes meanwhile, the wait ends and the installation
  // goes on as a process of its own.
  return InstallPackage(*package, WaitStyle{nullptr, form_.closingEvent()});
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

void InstallationThread::ReportMessage(const std::string& message) {
  form_.Synchronize([&] { form_.ShowMessage(message, MessageIcon::None); });
}

void InstallationThread::ReportError(const std::string& text) {
  form_.Synchronize([&] { form_.ShowMessage(text, MessageIcon::Error); });
}

}  // namespace tarni::installer
