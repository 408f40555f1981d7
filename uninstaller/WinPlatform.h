// The uninstaller's window and machine for its presenter: message boxes,
// the uninstall entry, the files, the running programs and the removal of
// itself.
#pragma once
#include <windows.h>

#include "tarni/uninstaller/presenter.h"

namespace tarni::uninstaller {

// Message boxes of their own (no window), with the uninstaller's caption.
class WinUninstallView : public UninstallView {
 public:
  bool AskYesNo(const std::string& text) override;
  bool AskRetry(const std::string& text) override;
  void ShowMessage(const std::string& text, MessageIcon icon) override;
};

class WinUninstallPlatform : public UninstallPlatform {
 public:
  std::string OwnPath() const override;
  std::optional<std::vector<std::string>> ReadRecord() override;
  std::vector<std::string> RunningPrograms() override;
  FileState Examine(const std::string& path) override;
  std::optional<std::string> RemoveFile(const std::string& path) override;
  std::optional<std::string> ShortcutTarget(const std::string& path) override;
  void RemoveFolderIfEmpty(const std::string& path) override;
  std::optional<std::string> RemoveRegistryKey(const std::string& key, const std::string& command) override;
  std::optional<std::string> RemoveRegistryValue(const std::string& key, const std::string& name) override;
  std::optional<std::string> RemoveEntry() override;
  void RemoveSelfAfterExit(bool andFolder) override;
};

}  // namespace tarni::uninstaller
