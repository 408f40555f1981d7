// The uninstaller's removal of itself.
#include "SelfRemoval.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <vector>

#include "WinPlatform.h"
#include "tarni/deployment/layout.h"
#include "tarni/paths.h"
#include "tarni/uninstaller/presenter.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::uninstaller {
namespace {

// The folder of the path, without its closing separator (empty when none).
std::wstring FolderOf(const std::wstring& path) {
  std::wstring folder = win::Widen(FolderPart(win::Narrow(path)));
  if (!folder.empty()) folder.pop_back();
  return folder;
}

// Removed when Windows next starts (administrators only; the uninstaller is
// one). A folder goes only if it is empty by then. Only ever the second
// stage's own folder or the uninstaller's own folder under Program Files
// (made by the deployment, which only administrators may change), or a path
// in one of them.
void RemoveAtRestart(const std::wstring& path) {
  if (!path.empty()) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void RemoveOriginalAtRestart(const std::wstring& original, bool andFolder) {
  RemoveAtRestart(original);
  if (andFolder) RemoveAtRestart(FolderOf(original));
}

// A new folder for the copy in the system's temporary folder, made with
// permissions of its own (kSecondStageFolderSecurity) so that nothing the
// user runs can change or replace the copy: never the user's temporary
// folder, never a folder that existed before.
std::wstring NewProtectedFolder() {
  wchar_t windows[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring parent(windows, n);
  if (parent.back() != L'\\') parent += L'\\';
  parent += L"Temp\\";
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(win::Widen(kSecondStageFolderSecurity).c_str(),
                                                            SDDL_REVISION_1, descriptor.put(), nullptr))
    return {};
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  for (unsigned n = 1; n < 100; ++n) {
    const std::wstring folder =
        parent + win::Widen(kSecondStageFolderPrefix) + win::Decimal(GetCurrentProcessId()) + L"-" + win::Decimal(n);
    if (CreateDirectoryW(folder.c_str(), &security)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

// Starts `copy` working in `folder`, letting it inherit `handle` and no
// other handle of this process.
bool StartWithOneHandle(const std::wstring& copy, std::wstring command, const std::wstring& folder, HANDLE handle) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<BYTE> list(size);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) return false;
  const bool listed = UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle,
                                                sizeof handle, nullptr, nullptr);
  PROCESS_INFORMATION started{};
  const bool ok =
      listed && CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                               nullptr, folder.c_str(), &startup.StartupInfo, &started);
  DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!ok) return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// Removes the file or empty folder through one handle opened without
// following a link; never one that is a link or is reached through one.
// The system error code, 0 when done or when there was nothing to remove.
DWORD RemoveItem(const std::wstring& path, bool folder, bool& refused) {
  const ItemHandle item = OpenRecordedItem(path, folder);
  refused = item.kind == Opened::Kind::Refused;
  switch (item.kind) {
    case Opened::Kind::Missing:
      return 0;
    case Opened::Kind::Open:
      return RemoveThroughHandle(item.handle.get());
    case Opened::Kind::Refused:
      return ERROR_ACCESS_DENIED;
    default:
      return item.error ? item.error : ERROR_ACCESS_DENIED;
  }
}

}  // namespace

void StartSecondStage(const std::wstring& original, bool andFolder) {
  const std::wstring folder = NewProtectedFolder();
  const std::wstring copy = folder + L"\\" + win::Widen(deployment::kUninstallerExecutable);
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
  // Its working folder is its own, never the folder it is to remove. The
  // one handle it inherits is this process's, for waiting.
  if (!StartWithOneHandle(copy, std::move(command), folder, self)) {
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    return RemoveOriginalAtRestart(original, andFolder);
  }
}

void FinishRemoval(std::uintptr_t waitFor, const std::wstring& original, bool andFolder) {
  const win::UniqueHandle firstStage(reinterpret_cast<HANDLE>(waitFor));
  // Never anything but an uninstaller, and never this copy itself.
  const std::wstring own = win::ExeFolder() + win::Widen(deployment::kUninstallerExecutable);
  if (!SamePath(FileNamePart(win::Narrow(original)), deployment::kUninstallerExecutable) ||
      SamePath(win::Narrow(original), win::Narrow(own)))
    return;
  if (firstStage) WaitForSingleObject(firstStage.get(), 60000);

  // Windows may hold an ended program's file for a moment.
  bool removed = false, refused = false;
  for (int attempt = 0; attempt < 50 && !removed && !refused; ++attempt) {
    if (RemoveItem(original, false, refused) == 0)
      removed = true;
    else if (!refused)
      Sleep(200);
  }
  if (refused) {
    // A link where the uninstaller was: not ours, left as it is.
  } else if (!removed) {
    RemoveOriginalAtRestart(original, andFolder);
  } else if (andFolder) {
    // Held by a program that works in it: gone at the restart if still empty.
    const std::wstring folder = FolderOf(original);
    bool folderRefused = false;
    const DWORD error = RemoveItem(folder, true, folderRefused);
    if (error && !folderRefused && error != ERROR_DIR_NOT_EMPTY) RemoveAtRestart(folder);
  }
  // This copy and its folder.
  const std::wstring self = win::ExeFolder();
  RemoveAtRestart(self + win::Widen(deployment::kUninstallerExecutable));
  RemoveAtRestart(self.substr(0, self.size() - 1));
}

}  // namespace tarni::uninstaller
