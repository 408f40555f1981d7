// The uninstaller's presenter on Windows: each call carries out one step.
#include "WinPlatform.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwchar>

#include "SelfRemoval.h"
#include "tarni/setup/registration.h"
#include "tarni/setup/running_programs.h"
#include "tarni/setup/uninstall_entry.h"
#include "tarni/win/handles.h"
#include "tarni/win/message_box.h"
#include "tarni/win/sha256.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::uninstaller {
namespace {

int Box(const std::string& text, UINT type) {
  return MessageBoxW(nullptr, win::Widen(text).c_str(), win::Widen(kUninstallCaption).c_str(),
                     type | MB_SETFOREGROUND | MB_TASKMODAL);
}

std::string ErrorText(DWORD error) { return win::Narrow(win::SystemErrorText(error)); }

// The recorded path with its short (8.3) parts written out, as the system
// names an open item; as it is when the system cannot say.
std::wstring LongForm(const std::wstring& path) {
  std::wstring longer(path.size() + MAX_PATH, L'\0');
  const DWORD n = GetLongPathNameW(path.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (n == 0 || n >= longer.size()) return path;
  longer.resize(n);
  return longer;
}

// Whether the open item is the recorded one and nothing but it: not a link
// itself, and reached by the recorded path with no link on the way. Only
// reparse points that send a name elsewhere (symbolic links, junctions,
// mount points) are links; the others (a cloud file's placeholder, a
// deduplicated file) are the file itself, stored differently. The tag is
// read through the handle; when it cannot be, the item counts as a link.
bool IsRecordedItem(HANDLE item, std::wstring recorded, bool folder) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(item, FileAttributeTagInfo, &info, sizeof info)) return false;
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(info.ReparseTag)) return false;
  if (folder != ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) return false;
  while (recorded.size() > 3 && recorded.back() == L'\\') recorded.pop_back();
  std::wstring final = win::FinalPathOf(item);
  while (final.size() > 3 && final.back() == L'\\') final.pop_back();
  if (final.empty()) return false;
  const auto same = [&](const std::wstring& path) {
    return CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()), path.c_str(),
                                static_cast<int>(path.size()), TRUE) == CSTR_EQUAL;
  };
  return same(recorded) || same(LongForm(recorded));
}

// A recorded file or shortcut opened once; everything asked of it goes
// through that handle.
class WinOpenItem : public OpenItem {
 public:
  explicit WinOpenItem(win::UniqueHandle handle) : handle_(std::move(handle)) {}

  FileState Size() override {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle_.get(), FileStandardInfo, &info, sizeof info))
      return {.kind = FileState::Kind::Unreadable, .error = ErrorText(GetLastError())};
    return {.kind = FileState::Kind::Present, .size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart)};
  }

  FileState Content() override {
    std::uint64_t size = 0;
    win::Sha256 hash;
    const DWORD error = Read([&](const char* bytes, DWORD count) {
      hash.Update(bytes, count);
      size += count;
      return true;
    });
    if (error) return {.kind = FileState::Kind::Unreadable, .error = ErrorText(error)};
    return {.kind = FileState::Kind::Present, .size = size, .sha256 = hash.FinishHex()};
  }

  // The link's bytes, read through the handle, are given to the shell's
  // link object as a stream: it never opens the file by its name.
  std::optional<std::string> ShortcutTarget() override {
    constexpr std::size_t kLargestLink = 1 << 20;  // a link is a few KiB
    std::string bytes;
    const DWORD error = Read([&](const char* data, DWORD count) {
      bytes.append(data, count);
      return bytes.size() <= kLargestLink;
    });
    if (error || bytes.empty() || bytes.size() > kLargestLink) return std::nullopt;
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return std::nullopt;
    ULONG written = 0;
    if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) || written != bytes.size())
      return std::nullopt;
    if (FAILED(stream->Seek({}, STREAM_SEEK_SET, nullptr))) return std::nullopt;
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
      return std::nullopt;
    Microsoft::WRL::ComPtr<IPersistStream> persist;
    if (FAILED(link.As(&persist)) || FAILED(persist->Load(stream.Get()))) return std::nullopt;
    // GetPath cuts a long target to the buffer: a target that fills it is
    // asked for again with a larger one.
    const std::optional<std::wstring> target =
        win::FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
          buffer[0] = L'\0';
          if (FAILED(link->GetPath(buffer, static_cast<int>(capacity), nullptr, SLGP_RAWPATH))) return 0;
          const std::size_t length = std::wcslen(buffer);
          return length + 1 < capacity ? length + 1 : 2 * capacity;
        });
    if (!target) return std::nullopt;
    return win::Narrow(*target);
  }

  std::optional<std::string> Remove() override {
    if (const DWORD error = RemoveThroughHandle(handle_.get())) return ErrorText(error);
    return std::nullopt;
  }

 private:
  // Reads the whole item from its start, handing each piece to `take`
  // (false: stop). The system error code, 0 when done.
  // A reparse point that is no link (a cloud file's placeholder, a
  // deduplicated file) gives its content through its file system's filter,
  // which the opening without following links passes by: it is read through
  // a second opening of the same file, made from the handle (never by name).
  template <class Take>
  DWORD Read(Take take) {
    HANDLE from = handle_.get();
    win::UniqueHandle filtered;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(from, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      filtered.reset(ReOpenFile(from, FILE_READ_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_SEQUENTIAL_SCAN));
      if (!filtered) return GetLastError();
      from = filtered.get();
    }
    if (!SetFilePointerEx(from, {}, nullptr, FILE_BEGIN)) return GetLastError();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return GetLastError();
      if (got == 0 || !take(buffer.data(), got)) return 0;
    }
  }

  win::UniqueHandle handle_;
};

}  // namespace

ItemHandle OpenRecordedItem(const std::wstring& path, bool folder) {
  // A folder is only ever removed when empty, so others may keep using it;
  // a file may be neither written nor removed by anyone else while it is
  // checked and removed.
  // FILE_READ_DATA: a file's content, a folder's list of what it holds.
  const DWORD access = DELETE | FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
  const DWORD share = folder ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_FLAG_SEQUENTIAL_SCAN);
  ItemHandle opened;
  opened.handle.reset(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
  if (opened.handle) {
    opened.kind = IsRecordedItem(opened.handle.get(), path, folder) ? Opened::Kind::Open : Opened::Kind::Refused;
    if (opened.kind != Opened::Kind::Open) opened.handle.reset();
    return opened;
  }
  opened.error = GetLastError();
  switch (opened.error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      opened.kind = Opened::Kind::Missing;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: {
      // Whoever holds it, what it is can still be seen: with the right to
      // read its attributes alone, which nobody's sharing refuses.
      const win::UniqueHandle look(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, flags, nullptr));
      opened.kind = look && !IsRecordedItem(look.get(), path, folder) ? Opened::Kind::Refused : Opened::Kind::InUse;
      break;
    }
    default:
      opened.kind = Opened::Kind::Failed;
  }
  return opened;
}

namespace {

// Whether the open folder holds anything but "." and "..", read through its
// handle.
bool HoldsAnything(HANDLE folder) {
  alignas(8) BYTE buffer[4096];
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer))
      return GetLastError() != ERROR_NO_MORE_FILES;  // unreadable: not known to be empty
    for (const BYTE* at = buffer;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") return true;
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
}

}  // namespace

DWORD RemoveThroughHandle(HANDLE item) {
  FILE_BASIC_INFO basic{};
  const bool known = GetFileInformationByHandleEx(item, FileBasicInfo, &basic, sizeof basic);
  // A folder goes only when empty, as Windows would refuse it anyway.
  if (known && (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && HoldsAnything(item)) return ERROR_DIR_NOT_EMPTY;
  // A file of ours that someone made read-only is still ours.
  bool cleared = false;
  if (known && (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    FILE_BASIC_INFO writable{};  // times of zero: left as they are
    writable.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (!writable.FileAttributes) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    cleared = SetFileInformationByHandle(item, FileBasicInfo, &writable, sizeof writable);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition)) return 0;
  const DWORD error = GetLastError();
  if (cleared) {
    FILE_BASIC_INFO restored{};
    restored.FileAttributes = basic.FileAttributes;
    SetFileInformationByHandle(item, FileBasicInfo, &restored, sizeof restored);
  }
  return error;
}

bool WinUninstallView::AskYesNo(const std::string& text) { return Box(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

bool WinUninstallView::AskRetry(const std::string& text) {
  return Box(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

void WinUninstallView::ShowMessage(const std::string& text, MessageIcon icon) {
  Box(text, MB_OK | win::MessageBoxIconStyle(icon));
}

std::string WinUninstallPlatform::OwnPath() const { return win::Narrow(win::ModulePath()); }

std::optional<std::vector<std::string>> WinUninstallPlatform::ReadRecord() { return setup::ReadUninstallRecord(); }

std::vector<std::string> WinUninstallPlatform::RunningPrograms() {
  std::vector<std::string> programs;
  for (const std::wstring& path : setup::RunningProgramPaths()) programs.push_back(win::Narrow(path));
  return programs;
}

Opened WinUninstallPlatform::Open(const std::string& path) {
  ItemHandle opened = OpenRecordedItem(win::Widen(path), false);
  Opened result{.kind = opened.kind};
  if (opened.kind == Opened::Kind::Open)
    result.item = std::make_unique<WinOpenItem>(std::move(opened.handle));
  else if (opened.kind == Opened::Kind::InUse || opened.kind == Opened::Kind::Failed)
    result.error = ErrorText(opened.error);
  return result;
}

std::optional<std::string> WinUninstallPlatform::RemoveAtRestart(const std::string& path) {
  std::wstring item = win::Widen(path);
  while (item.size() > 3 && item.back() == L'\\') item.pop_back();
  if (MoveFileExW(item.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return std::nullopt;
  return ErrorText(GetLastError());
}

void WinUninstallPlatform::RemoveFolderIfEmpty(const std::string& path) {
  const ItemHandle folder = OpenRecordedItem(win::Widen(path), true);
  if (folder.kind == Opened::Kind::Open) RemoveThroughHandle(folder.handle.get());
}

std::optional<std::string> WinUninstallPlatform::RemoveRegistryKey(const std::string& key, const std::string& command) {
  const LSTATUS status = setup::RemoveRegistryKey(key, command);
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

std::optional<std::string> WinUninstallPlatform::RemoveRegistryValue(const std::string& key, const std::string& name) {
  const LSTATUS status = setup::RemoveRegistryValue(key, name);
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

std::optional<std::string> WinUninstallPlatform::RemoveEntry() {
  const LSTATUS status = setup::DeleteUninstallEntry();
  if (status == ERROR_SUCCESS) return std::nullopt;
  return ErrorText(static_cast<DWORD>(status));
}

void WinUninstallPlatform::RemoveSelfAfterExit(bool andFolder) { StartSecondStage(win::ModulePath(), andFolder); }

}  // namespace tarni::uninstaller
