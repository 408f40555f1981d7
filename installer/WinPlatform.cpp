// The presenter's machine on Windows: each call carries out one step.
#include "WinPlatform.h"

#include "Deployment.h"
#include "FilesInUse.h"
#include "FolderRights.h"
#include "InstallThread.h"
#include "PackageRunner.h"
#include "Payload.h"
#include "ShellLookup.h"
#include "ShellStart.h"
#include "tarni/setup/registration.h"
#include "tarni/setup/uninstall_entry.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {

// Carries out the presenter's steps by handing each to a Windows routine, widening paths on the
// way in and narrowing text on the way back. Expected failures return as values, such as an error
// text, an empty optional or false, and a CopyError is turned into one too. The object records no
// progress between calls: it keeps the window, the closing callback and a reference to the worker,
// which must outlive it.
WinInstallerPlatform::WinInstallerPlatform(HWND window, std::function<bool()> closing,
                                           InstallationThread& worker)
    : window_(window), closing_(std::move(closing)), worker_(worker) {}

std::string WinInstallerPlatform::InstallerFolder() const { return win::Narrow(win::ExeFolder()); }

// The installer:: qualifier matters here and in the other methods that share a routine's name:
// without it the call would find the member itself and, here, recurse without end.
LookupResult WinInstallerPlatform::LookUpShell() { return installer::LookUpShell(); }

std::optional<PayloadList> WinInstallerPlatform::PayloadFiles() { return OwnPayloadList(); }

DigestResult WinInstallerPlatform::ReadDigest(const std::string& path) {
  setup::FileDigest digest;
  DWORD error = 0;
  // A failure fills only the first field, the error text; on success that field is empty and the
  // size and digest follow.
  if (!setup::DigestOfFile(win::Widen(path), digest, error)) return {win::Narrow(win::SystemErrorText(error))};
  return {std::nullopt, digest.size, digest.sha256};
}

InstallOutcome WinInstallerPlatform::InstallPackage(const std::string& packagePath, const PayloadFile* listed) {
  // Held from the click until Windows Installer has ended, and read through
  // that handle before it starts.
  const HeldPackage package(win::Widen(packagePath));
  // The comparison needs both a listed entry and an open handle. A refusal returns before Windows
  // Installer is started, with its text in the outcome; otherwise the same holder goes on to
  // InstallPackage and stays in scope until that returns.
  if (listed && package.held())
    if (std::optional<std::string> refusal = PayloadRefusal(package.handle(), package.path(), *listed))
      return {ExitKind::Failure, {}, std::move(refusal)};
  return installer::InstallPackage(package, WaitStyle{window_});
}

bool WinInstallerPlatform::StartShell(const std::string& serverPath) {
  return StartAsDesktopUser(win::Widen(serverPath));
}

void WinInstallerPlatform::StartCityPass() { worker_.Start(); }

void WinInstallerPlatform::CancelCityPass() { worker_.Cancel(); }

std::string WinInstallerPlatform::ProgramFilesFolder() const { return win::Narrow(installer::ProgramFilesFolder()); }

InstallerPlatform::MadeFolder WinInstallerPlatform::MakeFolder(const std::string& path) {
  // Never with inherited permissions: the shell's folder may be one that
  // every user can change.
  DWORD error = 0;
  if (CreateDeployedFolder(win::Widen(path), error)) return {MadeFolder::Kind::Made};
  // An existing folder is an answer of its own, not a failure. Nothing was made in that case, so
  // this call has not given the folder the deployment's permissions.
  if (error == ERROR_ALREADY_EXISTS) return {MadeFolder::Kind::Found};
  return {MadeFolder::Kind::Failed, win::Narrow(win::SystemErrorText(error))};
}

std::vector<deployment::FolderRights> WinInstallerPlatform::ReadFolderRights(const std::string& path,
                                                                             bool withParents) {
  if (withParents) return ReadFolderChain(win::Widen(path));
  std::wstring folder = win::Widen(path);
  // Drops one trailing backslash but spares a drive root: "C:\Apps\" becomes "C:\Apps", while
  // "C:\" has just 3 characters and stays, since "C:" alone would mean the current folder on that
  // drive.
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return {installer::ReadFolderRights(folder)};
}

CopyResult WinInstallerPlatform::CopyWithTime(const std::string& source, const std::string& destination,
                                              bool usersMayWrite, const PayloadFile& listed) {
  CopyResult result;
  try {
    setup::FileDigest written;
    const setup::FileDigest expected{listed.size, listed.sha256};
    // A nonzero return means that the copy is in place but the Users grant failed, so grantError
    // is set beside the size and digest. A copy that failed throws instead, and then error is set
    // and those fields keep their initial values.
    if (const DWORD grantError =
            CopyFileWithTime(win::Widen(source), win::Widen(destination), usersMayWrite, &written, &expected))
      result.grantError = win::Narrow(win::SystemErrorText(grantError));
    result.size = written.size;
    result.sha256 = written.sha256;
  } catch (const CopyError& e) {
    result.error = e.what();
  }
  return result;
}

ShortcutResult WinInstallerPlatform::SaveDesktopShortcut(const std::string& target) {
  const SavedShortcut saved = installer::SaveDesktopShortcut(window_, win::Widen(target));
  // An empty path means nothing was saved; refused then says why the desktop folder was turned
  // down, or is itself empty when the cause was another one.
  if (saved.path.empty()) return {.refused = saved.refused};
  return {.path = win::Narrow(saved.path)};
}

bool WinInstallerPlatform::SchemeRegistered(const std::string& scheme) { return setup::SchemeRegistered(scheme); }

bool WinInstallerPlatform::WriteRegistryKey(const deployment::RegistryWrite& write) {
  // The presenter learns only whether the write succeeded; the system error code is dropped here.
  return setup::WriteRegistryKey(write) == ERROR_SUCCESS;
}

std::optional<std::vector<std::string>> WinInstallerPlatform::ReadUninstallRecord() {
  return setup::ReadUninstallRecord();
}

std::optional<std::string> WinInstallerPlatform::WriteUninstallEntry(const std::vector<deployment::EntryValue>& values,
                                                                     bool onlyIfPresent) {
  const LSTATUS status = setup::WriteUninstallEntry(values, onlyIfPresent);
  // The optional holds the error text, so an empty result means success.
  if (status == ERROR_SUCCESS) return std::nullopt;
  return win::Narrow(win::SystemErrorText(static_cast<unsigned long>(status)));
}

std::optional<std::string> WinInstallerPlatform::InstalledVersion() {
  return setup::ReadUninstallText(deployment::kVersionValue);
}

std::vector<std::string> WinInstallerPlatform::ProgramsUsing(const std::vector<std::string>& files) {
  std::vector<std::wstring> wide;
  for (const std::string& file : files) wide.push_back(win::Widen(file));
  std::vector<std::string> programs;
  for (const std::wstring& program : installer::ProgramsUsing(wide)) programs.push_back(win::Narrow(program));
  return programs;
}

std::string WinInstallerPlatform::Today() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Builds the local date as one number, year first, which keeps the zeros of short months and
  // days: 7 March 2024 gives 20240000 + 300 + 7 = 20240307.
  return win::Narrow(win::Decimal(now.wYear * 10000u + now.wMonth * 100u + now.wDay));
}

}  // namespace tarni::installer
