// Copy whole or not at all, with time and attributes; the Users grant on the
// handoff file; desktop shortcut through IShellLinkW.
#include "Deployment.h"

#include <aclapi.h>
#include <objbase.h>
#include <objidl.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tarni/deployment/layout.h"
#include "tarni/installer/deployment.h"
#include "tarni/installer/payload.h"
#include "tarni/win/handles.h"
#include "tarni/win/sha256.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

using Message = std::string (*)(std::string_view, std::string_view);

[[noreturn]] void Fail(Message message, const std::wstring& path, DWORD error) {
  throw CopyError(message(win::Narrow(path), win::Narrow(win::SystemErrorText(error))));
}

// The last-write time as the DOS date-time form carries it: local time to
// two seconds.
bool ToDosPrecision(const FILETIME& utc, FILETIME& out) {
  FILETIME local;
  WORD date = 0, time = 0;
  FILETIME roundedLocal;
  return FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &date, &time) &&
         DosDateTimeToFileTime(date, time, &roundedLocal) && LocalFileTimeToFileTime(&roundedLocal, &out);
}

// The temporary file beside the destination: removed on every path unless
// it has become the destination.
class TemporaryCopy {
 public:
  // Creates a new file with a name of its own in the destination's folder.
  explicit TemporaryCopy(const std::wstring& destination) {
    const std::size_t slash = destination.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : destination.substr(0, slash + 1);
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + L"~tarni" + win::Decimal(GetCurrentProcessId()) + L"-" +
              win::Decimal(InterlockedIncrement(&counter)) + L".tmp";
      // WRITE_DAC: the Users grant is made through this handle.
      file_.reset(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_ || GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file_) {
      error_ = GetLastError();
      path_.clear();
    }
  }
  ~TemporaryCopy() {
    file_.reset();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  HANDLE file() const { return file_.get(); }
  DWORD error() const { return error_; }
  const std::wstring& path() const { return path_; }
  void Close() { file_.reset(); }
  // The file is now the destination: nothing to remove.
  void Kept() { path_.clear(); }

 private:
  std::wstring path_;
  win::UniqueHandle file_;
  DWORD error_ = 0;
};

static_assert(deployment::kFileGenericRead == FILE_GENERIC_READ && deployment::kFileWriteData == FILE_WRITE_DATA &&
              deployment::kFileAppendData == FILE_APPEND_DATA);

}  // namespace

DWORD CopyFileWithTime(const std::wstring& source, const std::wstring& destination, bool grantUsers,
                       setup::FileDigest* digest, const setup::FileDigest* expected) {
  win::UniqueHandle in(
      CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) Fail(CannotOpenMessage, source, GetLastError());
  // A destination that cannot be replaced is reported before anything is
  // written: a read-only one (some file systems would let it be replaced
  // regardless of the attribute), or one held open by a running program.
  const DWORD existing = GetFileAttributesW(destination.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_READONLY) Fail(CannotCreateMessage, destination, ERROR_ACCESS_DENIED);
    win::UniqueHandle probe(CreateFileW(destination.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) Fail(CannotCreateMessage, destination, GetLastError());
  }

  // The content goes into a new file beside the destination, which replaces
  // the destination only once it is whole: a read error on the medium or a
  // full disk leaves the earlier copy as it was.
  TemporaryCopy copy(destination);
  if (!copy.file()) Fail(CannotCreateMessage, destination, copy.error());
  std::vector<char> buffer(64 * 1024);
  std::optional<win::Sha256> hash;
  if (digest || expected) hash.emplace();
  std::uint64_t size = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      Fail(CannotReadMessage, source, GetLastError());
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(copy.file(), buffer.data(), got, &put, nullptr))
      Fail(CannotWriteMessage, destination, GetLastError());
    if (put != got) Fail(CannotWriteMessage, destination, ERROR_DISK_FULL);
    if (hash) hash->Update(buffer.data(), got);
    size += got;
  }
  if (!FlushFileBuffers(copy.file())) Fail(CannotWriteMessage, destination, GetLastError());
  // The source's last-write time and attributes, read and set through the
  // open handles in one call each (by name they cost a lookup each).
  BY_HANDLE_FILE_INFORMATION from;
  if (GetFileInformationByHandle(in.get(), &from)) {
    FILE_BASIC_INFO to{};
    FILETIME carried;
    if (ToDosPrecision(from.ftLastWriteTime, carried)) {
      to.LastWriteTime.LowPart = carried.dwLowDateTime;
      to.LastWriteTime.HighPart = static_cast<LONG>(carried.dwHighDateTime);
    }
    // Read-only is not carried: files from a CD are read-only, and the
    // viewer rewrites Tarni.bin and a later deployment replaces every file.
    const DWORD kept = from.dwFileAttributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    to.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(copy.file(), FileBasicInfo, &to, sizeof to);
  }
  in.reset();
  const std::string read = hash ? hash->FinishHex() : std::string();
  if (expected && (size != expected->size || read != expected->sha256))
    throw CopyError(PayloadRefusedMessage(win::Narrow(source), PayloadVerdict::Changed));
  const DWORD grantError = grantUsers ? GrantUsersReadWrite(copy.file()) : ERROR_SUCCESS;
  copy.Close();
  if (!MoveFileExW(copy.path().c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(CannotCreateMessage, destination, GetLastError());
  copy.Kept();
  if (digest) *digest = {size, read};
  return grantError;
}

DWORD GrantUsersReadWrite(HANDLE file) {
  BYTE sidBuffer[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sidBuffer;
  if (!CreateWellKnownSid(WinBuiltinUsersSid, nullptr, sidBuffer, &sidSize)) return GetLastError();
  const PSID users = sidBuffer;

  PACL dacl = nullptr;  // inside the descriptor
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                          nullptr, descriptor.put()))
    return error;

  // What the file's own entries already allow the group.
  std::uint32_t allowed = 0;
  ACL_SIZE_INFORMATION size{};
  if (dacl && GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    for (DWORD i = 0; i < size.AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(dacl, i, &entry)) continue;
      const auto* header = static_cast<const ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERITED_ACE)) continue;
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      if (EqualSid(&ace->SidStart, users)) allowed |= ace->Mask;
    }
  }
  if (!deployment::NeedsUsersGrant(allowed)) return ERROR_SUCCESS;

  EXPLICIT_ACCESSW grant{};
  grant.grfAccessPermissions = deployment::kUsersFileRights;
  grant.grfAccessMode = GRANT_ACCESS;
  grant.grfInheritance = NO_INHERITANCE;
  grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  grant.Trustee.ptstrName = static_cast<LPWSTR>(users);
  win::LocalMemory<PACL> updated;
  if (const DWORD error = SetEntriesInAclW(1, &grant, dacl, updated.put())) return error;
  // DACL_SECURITY_INFORMATION alone: the inherited entries stay inherited
  // and the list stays as protected or unprotected as it was.
  return SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, updated.get(),
                         nullptr);
}

bool CreateDeployedFolder(const std::wstring& path, DWORD& error) {
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kDeployedFolderSecurity, SDDL_REVISION_1, descriptor.put(),
                                                            nullptr)) {
    error = GetLastError();
    return false;
  }
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  if (CreateDirectoryW(path.c_str(), &security)) return true;
  error = GetLastError();
  return false;
}

std::wstring DesktopFolder(HWND owner) {
  win::TaskMemory<LPITEMIDLIST> list;
  if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DESKTOPDIRECTORY, list.put())) || !list) return {};
  wchar_t path[MAX_PATH] = L"";
  return SHGetPathFromIDListW(list.get(), path) ? std::wstring(path) : std::wstring();
}

std::wstring SaveDesktopShortcut(HWND owner, const std::wstring& target) {
  const auto file = deployment::ShortcutPath(win::Narrow(DesktopFolder(owner)));
  if (!file) return {};  // never into whatever the current folder is
  win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return {};
  link->SetPath(target.c_str());
  link->SetDescription(win::Widen(deployment::kShortcutDescription).c_str());
  Microsoft::WRL::ComPtr<IPersistFile> persist;
  if (FAILED(link.As(&persist))) return {};
  const std::wstring path = win::Widen(*file);
  return SUCCEEDED(persist->Save(path.c_str(), TRUE)) ? path : std::wstring();
}

}  // namespace tarni::installer
