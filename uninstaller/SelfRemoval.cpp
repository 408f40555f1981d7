// The uninstaller's removal of itself.
#include "SelfRemoval.h"

#include <windows.h>

#include "tarni/installer/package_run.h"
#include "tarni/installer/uninstall_entry.h"
#include "tarni/uninstaller/presenter.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::uninstaller {
namespace {

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Removed when Windows next starts (administrators only; the uninstaller is
// one). A folder goes only if it is empty by then.
void RemoveAtRestart(const std::wstring& path) {
  if (!path.empty()) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void RemoveOriginalAtRestart(const std::wstring& original, bool andFolder) {
  RemoveAtRestart(original);
  if (andFolder) RemoveAtRestart(FolderOf(original));
}

// A new folder in the temporary-files folder for the copy, so that nothing
// that lay there before can be loaded beside it.
std::wstring NewTemporaryFolder() {
  const std::wstring temp = win::TempFolder();
  if (temp.empty()) return {};
  for (unsigned n = 1; n < 100; ++n) {
    const std::wstring folder = temp + L"TarniGPS-uninstall-" + win::Decimal(GetCurrentProcessId()) + L"-" +
                                win::Decimal(n);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace

void StartSecondStage(const std::wstring& original, bool andFolder) {
  const std::wstring folder = NewTemporaryFolder();
  const std::wstring copy = folder + L"\\" + win::Widen(installer::kUninstallerExecutable);
  if (folder.empty() || !CopyFileW(original.c_str(), copy.c_str(), TRUE)) {
    if (!folder.empty()) RemoveDirectoryW(folder.c_str());
    return RemoveOriginalAtRestart(original, andFolder);
  }
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0)) {
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    return RemoveOriginalAtRestart(original, andFolder);
  }
  const win::UniqueHandle inherited(self);
  std::wstring command = L"\"" + copy + L"\" " + win::Widen(kFinishSwitch) + L" " +
                         win::Decimal(reinterpret_cast<std::uintptr_t>(self)) + L" \"" + original + L"\"";
  if (andFolder) command += L" " + win::Widen(kAndFolderSwitch);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Its working folder is its own, never the folder it is to remove. The
  // one handle it inherits is this process's, for waiting.
  if (!CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                      &started)) {
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    return RemoveOriginalAtRestart(original, andFolder);
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

void FinishRemoval(std::uintptr_t waitFor, const std::wstring& original, bool andFolder) {
  const win::UniqueHandle firstStage(reinterpret_cast<HANDLE>(waitFor));
  // Never anything but an uninstaller, and never this copy itself.
  const std::wstring own = win::ExeFolder() + win::Widen(installer::kUninstallerExecutable);
  if (!installer::SamePath(installer::FileNamePart(win::Narrow(original)), installer::kUninstallerExecutable) ||
      installer::SamePath(win::Narrow(original), win::Narrow(own)))
    return;
  if (firstStage) WaitForSingleObject(firstStage.get(), 60000);

  // Windows may hold an ended program's file for a moment.
  bool removed = false;
  for (int attempt = 0; attempt < 50 && !removed; ++attempt) {
    if (DeleteFileW(original.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
      removed = true;
    } else {
      Sleep(200);
    }
  }
  if (!removed) {
    RemoveOriginalAtRestart(original, andFolder);
  } else if (andFolder) {
    // Held by a program that works in it: gone at the restart if still empty.
    const std::wstring folder = FolderOf(original);
    if (!RemoveDirectoryW(folder.c_str()) && GetLastError() != ERROR_DIR_NOT_EMPTY) RemoveAtRestart(folder);
  }
  // This copy and its folder.
  const std::wstring self = win::ExeFolder();
  RemoveAtRestart(self + win::Widen(installer::kUninstallerExecutable));
  RemoveAtRestart(self.substr(0, self.size() - 1));
}

}  // namespace tarni::uninstaller
