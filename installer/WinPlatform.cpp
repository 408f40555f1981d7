// The presenter's machine on Windows: each call carries out one step.
#include "WinPlatform.h"

#include "Deployment.h"
#include "InstallThread.h"
#include "PackageRunner.h"
#include "ShellLookup.h"
#include "ShellStart.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {

WinInstallerPlatform::WinInstallerPlatform(HWND window, std::function<bool()> closing,
                                           InstallationThread& worker)
    : window_(window), closing_(std::move(closing)), worker_(worker) {}

std::string WinInstallerPlatform::InstallerFolder() const { return win::Narrow(win::ExeFolder()); }

LookupResult WinInstallerPlatform::LookUpShell() { return installer::LookUpShell(); }

InstallOutcome WinInstallerPlatform::InstallPackage(const std::string& packagePath) {
  return installer::InstallPackage(win::Widen(packagePath), WaitStyle{window_});
}

void WinInstallerPlatform::StartShell(const std::string& serverPath) {
  StartAsDesktopUser(win::Widen(serverPath), WaitStyle{window_});
}

void WinInstallerPlatform::StartCityPass() { worker_.Start(); }

void WinInstallerPlatform::CancelCityPass() { worker_.Cancel(); }

void WinInstallerPlatform::CreateFolder(const std::string& path) {
  CreateDirectoryW(win::Widen(path).c_str(), nullptr);
}

std::optional<std::string> WinInstallerPlatform::CopyWithTime(const std::string& source,
                                                              const std::string& destination) {
  try {
    CopyFileWithTime(win::Widen(source), win::Widen(destination));
  } catch (const CopyError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

bool WinInstallerPlatform::GrantUsersReadWrite(const std::string& path) {
  return installer::GrantUsersReadWrite(win::Widen(path));
}

void WinInstallerPlatform::SaveDesktopShortcut(const std::string& target) {
  installer::SaveDesktopShortcut(window_, win::Widen(target));
}

}  // namespace tarni::installer
