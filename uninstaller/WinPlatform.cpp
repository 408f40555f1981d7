// The uninstaller's presenter on Windows: each call carries out one step.
#include "WinPlatform.h"

#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>
#include <tlhelp32.h>
#include <wrl/client.h>

#include "Deployment.h"
#include "Registration.h"
#include "SelfRemoval.h"
#include "UninstallEntry.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::uninstaller {
namespace {

int Box(const std::string& text, UINT type) {
  return MessageBoxW(nullptr, win::Widen(text).c_str(), win::Widen(kUninstallCaption).c_str(),
                     type | MB_SETFOREGROUND | MB_TASKMODAL);
}

std::string ErrorText(DWORD error) { return win::Narrow(win::SystemErrorText(error)); }

// The module's own path in full (never cut at MAX_PATH).
std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

}  // namespace

bool WinUninstallView::AskYesNo(const std::string& text) { return Box(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

bool WinUninstallView::AskRetry(const std::string& text) {
  return Box(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

void WinUninstallView::ShowMessage(const std::string& text, MessageIcon icon) {
  Box(text, MB_OK | (icon == MessageIcon::Error     ? MB_ICONERROR
                     : icon == MessageIcon::Warning ? MB_ICONWARNING
                                                    : MB_ICONINFORMATION));
}

std::string WinUninstallPlatform::OwnPath() const { return win::Narrow(ModulePath()); }

std::optional<std::vector<std::string>> WinUninstallPlatform::ReadRecord() {
  return installer::ReadUninstallRecord();
}

std::vector<std::string> WinUninstallPlatform::RunningPrograms() {
  std::vector<std::string> programs;
  const win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return programs;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    const win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[32768];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (QueryFullProcessImageNameW(process.get(), 0, path, &size)) programs.push_back(win::Narrow({path, size}));
  }
  return programs;
}

FileState WinUninstallPlatform::Examine(const std::string& path) {
  installer::FileDigest digest;
  DWORD error = ERROR_SUCCESS;
  if (installer::DigestOfFile(win::Widen(path), digest, error))
    return {.kind = FileState::Kind::Present, .size = digest.size, .sha256 = digest.sha256};
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
  return {.kind = FileState::Kind::Unreadable, .error = ErrorText(error)};
}

std::optional<std::string> WinUninstallPlatform::RemoveFile(const std::string& path) {
  const std::wstring file = win::Widen(path);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return ErrorText(error);
  }
  // A file of ours that someone made read-only is still ours.
  const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
  if (readOnly) SetFileAttributesW(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(file.c_str())) return std::nullopt;
  const DWORD error = GetLastError();
  if (readOnly) SetFileAttributesW(file.c_str(), attributes);
  return ErrorText(error);
}

std::optional<std::string> WinUninstallPlatform::ShortcutTarget(const std::string& path) {
  const std::wstring file = win::Widen(path);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
    return std::nullopt;
  Microsoft::WRL::ComPtr<IPersistFile> persist;
  if (FAILED(link.As(&persist)) || FAILED(persist->Load(file.c_str(), STGM_READ))) return std::nullopt;
  wchar_t target[32768] = L"";
  if (FAILED(link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH)))
    return std::nullopt;
  return win::Narrow(target);
}

void WinUninstallPlatform::RemoveFolderIfEmpty(const std::string& path) {
  RemoveDirectoryW(win::Widen(path).c_str());
}

std::optional<std::string> WinUninstallPlatform::RemoveRegistryKey(const std::string& key,
                                                                   const std::string& command) {
  const LSTATUS status = installer::RemoveRegistryKey(key, command);
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

std::optional<std::string> WinUninstallPlatform::RemoveRegistryValue(const std::string& key, const std::string& name) {
  const LSTATUS status = installer::RemoveRegistryValue(key, name);
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

std::optional<std::string> WinUninstallPlatform::RemoveEntry() {
  const LSTATUS status = installer::DeleteUninstallEntry();
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

void WinUninstallPlatform::RemoveSelfAfterExit(bool andFolder) { StartSecondStage(ModulePath(), andFolder); }

}  // namespace tarni::uninstaller
