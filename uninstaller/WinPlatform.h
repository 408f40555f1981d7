// The uninstaller's window and machine for its presenter: message boxes,
// the uninstall entry, the files, the running programs and the removal of
// itself.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/uninstaller/presenter.h"
#include "tarni/win/handles.h"

namespace tarni::uninstaller {

// A recorded item opened once: without following a link
// (FILE_FLAG_OPEN_REPARSE_POINT, and FILE_FLAG_BACKUP_SEMANTICS for a
// folder), with the right to delete it, and a file with nobody else allowed
// to write, delete or rename it while it is open. An item that is a link
// itself, or whose path as the system names the open item differs from the
// recorded one (a link on the way), is Refused. Held open by another
// program, it is InUse (and Refused if it is a link, seen without touching
// it); `error` is then the system's code.
struct ItemHandle {
  Opened::Kind kind = Opened::Kind::Missing;
  win::UniqueHandle handle{};  // Open
  DWORD error = 0;
};
ItemHandle OpenRecordedItem(const std::wstring& path, bool folder);

// Removes the open item through its handle (the delete disposition; it goes
// when the handle is closed), clearing its read-only attribute first; a
// folder only when its handle shows it empty (else ERROR_DIR_NOT_EMPTY).
// The system error code, 0 when done.
DWORD RemoveThroughHandle(HANDLE item);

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
  Opened Open(const std::string& path) override;
  std::optional<std::string> RemoveAtRestart(const std::string& path) override;
  void RemoveFolderIfEmpty(const std::string& path) override;
  std::optional<std::string> RemoveRegistryKey(const std::string& key, const std::string& command) override;
  std::optional<std::string> RemoveRegistryValue(const std::string& key, const std::string& name) override;
  std::optional<std::string> RemoveEntry() override;
  void RemoveSelfAfterExit(bool andFolder) override;
};

}  // namespace tarni::uninstaller
