// Placing and registering the recorders, and reading their records.
#include "recorders_control.h"

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::recorders {
namespace {

// Places copies of a recorder program, registers them as file and URL handlers, and reads back the
// command line that a copy wrote beside itself. Place clears any old record, so a later
// WaitRecorded sees only a start made after it. Register saves each name's earlier state before
// changing it, and Restore replays those saved states backwards. DefaultValue returns nullopt if
// the key cannot be opened and an empty string if its value cannot be read.
std::optional<std::wstring> DefaultValue(HKEY root, const std::wstring& path) {
  win::UniqueKey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t buffer[2048] = {};
  // One character of the zeroed buffer is held back, so the text ends with a null even if the
  // stored value has none.
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return std::wstring();
  return std::wstring(buffer);
}

bool SetValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  win::UniqueKey key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// An extension's own default value names its program identifier, so ".kml" stays as it is, while a
// scheme such as "http" becomes http\shell\open\command. The name must not be empty, because
// front() is read.
std::wstring CommandKey(const std::wstring& name) {
  return name.front() == L'.' ? name : name + L"\\shell\\open\\command";
}

}  // namespace

std::wstring Place(const std::wstring& recorderExe, const std::wstring& folder,
                   const std::wstring& name) {
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring target = folder;
  if (target.back() != L'\\' && target.back() != L'/') target += L'\\';
  target += name;
  if (!CopyFileW(recorderExe.c_str(), target.c_str(), FALSE)) return {};
  Forget(target);
  return target;
}

std::wstring RecordPath(const std::wstring& recorderPath) {
  std::wstring path = recorderPath;
  const auto dot = path.find_last_of(L'.');
  const auto slash = path.find_last_of(L"\\/");
  // Only a dot after the last separator starts an extension: C:\a.b\rec keeps its whole path. The
  // result must match the name that the recorder derives for itself.
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
  return path + L".cmdline";
}

std::optional<std::wstring> Recorded(const std::wstring& recorderPath) {
  // The wide sharing lets the recorder replace or Forget delete the record while it is being read.
  win::UniqueHandle file(CreateFileW(RecordPath(recorderPath).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return win::Widen(bytes);
}

std::optional<std::wstring> WaitRecorded(const std::wstring& recorderPath, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    // Looks before checking the clock, so a timeout of 0 still makes one attempt.
    if (auto text = Recorded(recorderPath)) return text;
    if (GetTickCount64() >= end) return std::nullopt;
    Sleep(20);
  }
}

void Forget(const std::wstring& recorderPath) { DeleteFileW(RecordPath(recorderPath).c_str()); }

bool SetGoogleEarth(const std::optional<std::wstring>& appPath,
                    const std::optional<std::wstring>& installLocation) {
  // Deleting the whole tree first, autoupdate included, is what makes a nullopt argument leave its
  // value absent.
  ClearGoogleEarth();
  bool ok = true;
  if (appPath) ok = SetValue(HKEY_CURRENT_USER, kGoogleEarthAutoupdateKey, L"AppPath", *appPath) && ok;
  if (installLocation)
    ok = SetValue(HKEY_CURRENT_USER, kGoogleEarthKey, L"InstallLocation", *installLocation) && ok;
  return ok;
}

void ClearGoogleEarth() { RegDeleteTreeW(HKEY_CURRENT_USER, kGoogleEarthKey); }

void HandlerRegistration::Save(const std::wstring& key) {
  // Saves the top key's existence for extensions and the command's value for
  // schemes; Restore puts exactly that back.
  const std::wstring top = key.substr(0, key.find(L'\\'));
  win::UniqueKey probe;
  const bool topExists = RegOpenKeyExW(HKEY_CLASSES_ROOT, top.c_str(), 0, KEY_READ, probe.put()) ==
                         ERROR_SUCCESS;
  // If the top key is missing, the top itself is noted with nullopt, so that Restore removes
  // everything created beneath it. If "http" exists without a command, only
  // http\shell\open\command is noted for removal.
  saved_.push_back({topExists ? key : top, topExists ? DefaultValue(HKEY_CLASSES_ROOT, key) : std::nullopt});
}

bool HandlerRegistration::Register(const std::wstring& recorderExe,
                                   const std::vector<std::wstring>& names) {
  bool ok = true;
  if (!recorderExe.empty() && !progIdCreated_) {
    ok = SetValue(HKEY_CLASSES_ROOT, std::wstring(kRecorderProgId) + L"\\shell\\open\\command",
                  nullptr, L"\"" + recorderExe + L"\" \"%1\"");
    // Set even if the write failed, so that Restore also removes a partly created key.
    progIdCreated_ = true;
  }
  for (const auto& name : names) {
    const std::wstring key = CommandKey(name);
    // Must come before the deletion or the writes below, which change what it reads.
    Save(key);
    if (recorderExe.empty()) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, name.c_str());
    } else if (name.front() == L'.') {
      ok = SetValue(HKEY_CLASSES_ROOT, key, nullptr, kRecorderProgId) && ok;
    } else {
      // The presence of this value, even empty, marks the key as a URL scheme.
      ok = SetValue(HKEY_CLASSES_ROOT, name, L"URL Protocol", L"") && ok;
      ok = SetValue(HKEY_CLASSES_ROOT, key, nullptr, L"\"" + recorderExe + L"\" \"%1\"") && ok;
    }
  }
  return ok;
}

void HandlerRegistration::Restore() {
  // Newest first: if .kml was registered twice, the second save holds the recorder's identifier
  // and the first the original, so the original is written last and stays.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->value) {
      SetValue(HKEY_CLASSES_ROOT, it->key, nullptr, *it->value);
    } else {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, it->key.c_str());
    }
  }
  // Emptied so that the destructor, which calls Restore again, does not undo later changes.
  saved_.clear();
  if (progIdCreated_) RegDeleteTreeW(HKEY_CLASSES_ROOT, kRecorderProgId);
  progIdCreated_ = false;
}

}  // namespace tarni::recorders
