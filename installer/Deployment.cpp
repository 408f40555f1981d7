// Copy whole or not at all, with time and attributes, into a folder held by
// its handle; the Users grant on the handoff file; the desktop shortcut's
// bytes from IShellLinkW, written the same way.
#include "Deployment.h"

#include <aclapi.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winternl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tarni/deployment/layout.h"
#include "tarni/installer/deployment.h"
#include "tarni/installer/payload.h"
#include "tarni/win/handles.h"
#include "tarni/win/sha256.h"
#include "tarni/win/system.h"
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

void DropTrailingSeparators(std::wstring& path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
}

// Whether `path` is `folder` or inside it, without regard to case, as
// Windows compares names.
bool WithinFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  if (CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                           static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
    return false;
  return path.size() == folder.size() || folder.back() == L'\\' || path[folder.size()] == L'\\';
}

// The folder as the system names it once open: whole, with its short (8.3)
// parts written out, without a trailing separator.
std::wstring AsTheSystemNamesIt(const std::wstring& folder) {
  std::wstring full(folder.size() + MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(n == 0 || n >= full.size() ? 0 : n);
  if (full.empty()) full = folder;
  std::wstring longer(full.size() + MAX_PATH, L'\0');
  n = GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (n != 0 && n < longer.size()) {
    longer.resize(n);
    full = longer;
  }
  DropTrailingSeparators(full);
  return full;
}

NTSTATUS CreateRelative(HANDLE& file, HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG disposition) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  file = nullptr;
  // Never a folder, never through a link at the name.
  return NtCreateFile(&file, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
                      FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
}

}  // namespace

HeldFolder::HeldFolder(std::wstring folder) {
  DropTrailingSeparators(folder);
  // No FILE_SHARE_DELETE: nobody renames or removes it while it is held,
  // and no folder above it can be renamed either.
  handle_.reset(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle_) {
    error_ = GetLastError();
    // The folder itself missing is the destination's path not found.
    if (error_ == ERROR_FILE_NOT_FOUND) error_ = ERROR_PATH_NOT_FOUND;
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_.get(), &info)) {
    error_ = GetLastError();
    handle_.reset();
    return;
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A file of that name: no such folder.
    error_ = ERROR_PATH_NOT_FOUND;
    handle_.reset();
    return;
  }
  finalPath_ = win::FinalPathOf(handle_.get());
  // A link itself, or a folder reached through one on the way (its name is
  // then another than the one asked for): not written into.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || finalPath_.empty() ||
      CompareStringOrdinal(finalPath_.c_str(), -1, AsTheSystemNamesIt(folder).c_str(), -1, TRUE) != CSTR_EQUAL) {
    redirected_ = true;
    error_ = ERROR_ACCESS_DENIED;
    handle_.reset();
  }
}

namespace {

// The temporary file in the held destination folder, made there by its
// handle: removed through its own handle on every path unless it has become
// the destination.
class TemporaryCopy {
 public:
  // Creates a new file with a name of its own in the folder.
  explicit TemporaryCopy(HANDLE folder) {
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name = L"~tarni" + win::Decimal(GetCurrentProcessId()) + L"-" +
                                win::Decimal(InterlockedIncrement(&counter)) + L".tmp";
      // WRITE_DAC: the Users grant is made through this handle; DELETE: it
      // is put in place, or removed, through it.
      HANDLE file = nullptr;
      const NTSTATUS status =
          CreateRelative(file, folder, name, GENERIC_READ | GENERIC_WRITE | WRITE_DAC | DELETE, 0, FILE_CREATE);
      if (NT_SUCCESS(status)) {
        file_.reset(file);
        break;
      }
      error_ = RtlNtStatusToDosError(status);
      if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) break;
    }
  }
  ~TemporaryCopy() {
    if (!file_ || kept_) return;
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(file_.get(), FileDispositionInfo, &remove, sizeof remove);
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  HANDLE file() const { return file_.get(); }
  DWORD error() const { return error_; }

  // Renames the file, through its handle, to `name` in the folder (a bare
  // name, relative to the folder's handle), replacing what is there. The
  // system error code, 0 when done; the file is then the destination.
  DWORD PutInPlace(HANDLE folder, const std::wstring& name) {
    std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + (name.size() + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtSetInformationFile(file_.get(), &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    if (!NT_SUCCESS(status)) return RtlNtStatusToDosError(status);
    kept_ = true;
    file_.reset();
    return ERROR_SUCCESS;
  }

 private:
  win::UniqueHandle file_;
  DWORD error_ = 0;
  bool kept_ = false;
};

static_assert(deployment::kFileGenericRead == FILE_GENERIC_READ && deployment::kFileWriteData == FILE_WRITE_DATA &&
              deployment::kFileAppendData == FILE_APPEND_DATA);

}  // namespace

DWORD CopyFileWithTime(const std::wstring& source, const std::wstring& destination, bool grantUsers,
                       setup::FileDigest* digest, const setup::FileDigest* expected) {
  win::UniqueHandle in(
      CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) Fail(CannotOpenMessage, source, GetLastError());
  // Everything in the destination's folder is done through its handle, by
  // bare names: a link put in its place, or on the way to it, is never
  // followed.
  const std::size_t slash = destination.find_last_of(L"\\/");
  if (slash == std::wstring::npos) Fail(CannotCreateMessage, destination, ERROR_BAD_PATHNAME);
  const std::wstring name = destination.substr(slash + 1);
  const HeldFolder folder(destination.substr(0, slash + 1));
  if (!folder) Fail(CannotCreateMessage, destination, folder.error());
  // A destination that cannot be replaced is reported before anything is
  // written: a read-only one (some file systems would let it be replaced
  // regardless of the attribute), or one held open by a running program.
  {
    HANDLE existing = nullptr;
    const NTSTATUS status = CreateRelative(existing, folder.get(), name, GENERIC_WRITE, 0, FILE_OPEN);
    const win::UniqueHandle probe(existing);
    if (NT_SUCCESS(status)) {
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(probe.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        Fail(CannotCreateMessage, destination, ERROR_ACCESS_DENIED);
    } else if (const DWORD error = RtlNtStatusToDosError(status); error != ERROR_FILE_NOT_FOUND) {
      Fail(CannotCreateMessage, destination, error);
    }
  }

  // The content goes into a new file beside the destination, which replaces
  // the destination only once it is whole: a read error on the medium or a
  // full disk leaves the earlier copy as it was.
  TemporaryCopy copy(folder.get());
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
  if (const DWORD error = copy.PutInPlace(folder.get(), name)) Fail(CannotCreateMessage, destination, error);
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

namespace {

// The user's profile folder as the system names it once open (following
// links: where the profile lives is the machine's choice, not the user's);
// empty when it cannot be had.
std::wstring ProfileFolder() {
  win::TaskMemory<wchar_t*> named;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DONT_VERIFY, nullptr, named.put())) || !named) return {};
  const win::UniqueHandle profile(CreateFileW(named.get(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!profile) return {};
  std::wstring path = win::FinalPathOf(profile.get());
  DropTrailingSeparators(path);
  return path;
}

// The shell link object's bytes, as it would save them into a file.
std::optional<std::string> ShortcutBytes(const std::wstring& target) {
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
    return std::nullopt;
  link->SetPath(target.c_str());
  link->SetDescription(win::Widen(deployment::kShortcutDescription).c_str());
  Microsoft::WRL::ComPtr<IPersistStream> persist;
  Microsoft::WRL::ComPtr<IStream> stream;
  if (FAILED(link.As(&persist)) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(persist->Save(stream.Get(), TRUE)))
    return std::nullopt;
  ULARGE_INTEGER size{};
  if (FAILED(stream->Seek({}, STREAM_SEEK_CUR, &size)) || size.QuadPart == 0 || size.QuadPart > (1u << 20))
    return std::nullopt;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.Get(), &memory))) return std::nullopt;
  const void* bytes = GlobalLock(memory);
  if (!bytes) return std::nullopt;
  std::string content(static_cast<const char*>(bytes), static_cast<std::size_t>(size.QuadPart));
  GlobalUnlock(memory);
  return content;
}

}  // namespace

SavedShortcut SaveDesktopShortcut(HWND owner, const std::wstring& target) {
  const std::wstring desktop = DesktopFolder(owner);
  if (!deployment::ShortcutPath(win::Narrow(desktop))) return {};  // never into whatever the current folder is
  // The desktop is where the user's own settings say, which the user may
  // point anywhere: written into only when it is inside the user's profile
  // and no link.
  const HeldFolder folder(desktop);
  if (folder.redirected()) return {.refused = ShortcutRefusal::Link};
  if (!folder) return {};
  if (!WithinFolder(folder.finalPath(), ProfileFolder())) return {.refused = ShortcutRefusal::OutsideProfile};

  win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  const std::optional<std::string> bytes = ShortcutBytes(target);
  if (!bytes) return {};
  TemporaryCopy copy(folder.get());
  if (!copy.file()) return {};
  DWORD written = 0;
  if (!WriteFile(copy.file(), bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr) ||
      written != bytes->size() || !FlushFileBuffers(copy.file()))
    return {};
  const std::wstring name = win::Widen(deployment::kShortcutName);
  if (copy.PutInPlace(folder.get(), name) != ERROR_SUCCESS) return {};
  return {.path = win::Widen(*deployment::ShortcutPath(win::Narrow(desktop)))};
}

}  // namespace tarni::installer
