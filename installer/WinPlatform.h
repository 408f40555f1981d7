// The setup program's machine for its presenter: the shell lookup, Windows
// Installer, the shell's start, the worker and the deployment's files.
#pragma once
#include <windows.h>

#include <functional>

#include "tarni/installer/presenter.h"

namespace tarni::installer {

class InstallationThread;

class WinInstallerPlatform : public InstallerPlatform {
 public:
  // window: owner of any UI and the window kept live while a child process
  // runs (none without a window); closing: whether it began closing.
  WinInstallerPlatform(HWND window, std::function<bool()> closing, InstallationThread& worker);

  std::string InstallerFolder() const override;
  LookupResult LookUpShell() override;
  std::optional<PayloadList> PayloadFiles() override;
  DigestResult ReadDigest(const std::string& path) override;
  InstallOutcome InstallPackage(const std::string& packagePath, const PayloadFile* listed) override;
  bool Closing() const override { return closing_(); }
  bool StartShell(const std::string& serverPath) override;
  void StartCityPass() override;
  void CancelCityPass() override;
  std::string ProgramFilesFolder() const override;
  MadeFolder MakeFolder(const std::string& path) override;
  std::vector<deployment::FolderRights> ReadFolderRights(const std::string& path, bool withParents) override;
  CopyResult CopyWithTime(const std::string& source, const std::string& destination, bool usersMayWrite,
                          const PayloadFile& listed) override;
  ShortcutResult SaveDesktopShortcut(const std::string& target) override;
  bool SchemeRegistered(const std::string& scheme) override;
  bool WriteRegistryKey(const deployment::RegistryWrite& write) override;
  std::optional<std::vector<std::string>> ReadUninstallRecord() override;
  std::optional<std::string> WriteUninstallEntry(const std::vector<deployment::EntryValue>& values,
                                                 bool onlyIfPresent) override;
  std::optional<std::string> InstalledVersion() override;
  std::vector<std::string> ProgramsUsing(const std::vector<std::string>& files) override;
  std::string Today() const override;

 private:
  HWND window_;
  std::function<bool()> closing_;
  InstallationThread& worker_;
};

}  // namespace tarni::installer
