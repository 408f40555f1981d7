// Registration, settings and log reading for the stand-in map shell.
#include "mapshell_control.h"

#include <fstream>
#include <sstream>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::mapshell {
namespace {

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value)) == ERROR_SUCCESS;
}

// The caller owns the returned key; an empty one means failure and has to be tested before use.
win::UniqueKey CreateKey(const std::wstring& path, HKEY root = HKEY_CURRENT_USER) {
  win::UniqueKey key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return {};
  return key;
}

std::wstring ReadString(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::wstring buffer(size / sizeof(wchar_t) + 2, L'\0');
  // The first query left the value's byte count in size, but the second needs the buffer's
  // capacity there. It then returns the bytes actually read, to which the buffer is cut below.
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  buffer.resize(size / sizeof(wchar_t));
  // The nulls must survive here, since SplitMulti finds the names by them. Other types lose their
  // trailing nulls, so that the result compares equal to the text that was written.
  if (type == REG_MULTI_SZ) return buffer;  // caller splits
  while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
  return buffer;
}

// For a\0b\0\0 the names start at 0 and 2, and at 4 the next null follows at once, which ends the
// list. Data without closing nulls is read up to its end.
std::vector<std::wstring> SplitMulti(const std::wstring& multi) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start < multi.size()) {
    const size_t end = multi.find(L'\0', start);
    const size_t stop = end == std::wstring::npos ? multi.size() : end;
    if (stop == start) break;  // the empty string ends the list
    out.emplace_back(multi, start, stop - start);
    start = stop + 1;
  }
  return out;
}

std::vector<std::wstring> SplitComma(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L',', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring item = text.substr(start, end - start);
    // An item of spaces alone is emptied here, because npos erases everything; the next line then
    // computes npos + 1 = 0 and erases nothing more. " a , ,b" thus gives "a" and "b".
    item.erase(0, item.find_first_not_of(L' '));
    item.erase(item.find_last_not_of(L' ') + 1);
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

// A value of another type, or one larger than four bytes, counts as absent.
std::optional<DWORD> ReadDword(HKEY key, const wchar_t* name) {
  DWORD type = 0, value = 0, size = sizeof(value);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

}  // namespace

bool WriteSettings(const Settings& settings) {
  // Starts from an empty key, so that a FalseAt from earlier settings does not live on when
  // falseAt is unset.
  ClearSettings();
  win::UniqueKey key = CreateKey(kControlKey);
  if (!key) return false;
  // REG_MULTI_SZ: every name followed by a null, then one more null.
  std::wstring multi;
  // Names must not be empty: SplitMulti would take an empty one for the end of the list.
  for (const auto& name : settings.bases) {
    multi += name;
    multi.push_back(L'\0');
  }
  multi.push_back(L'\0');
  bool ok = RegSetValueExW(key.get(), L"Bases", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(multi.data()),
                           static_cast<DWORD>(multi.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
  std::wstring withhold;
  // Roles "a" and "b" are stored as "a,b". A role must contain no comma and no outer spaces, since
  // SplitComma cuts at the one and trims the other.
  for (const auto& role : settings.withhold) withhold += (withhold.empty() ? L"" : L",") + role;
  // The write stands before "&& ok", here and below, so each value is still tried after an earlier
  // one failed.
  ok = SetString(key.get(), L"Withhold", withhold) && ok;
  ok = SetDword(key.get(), L"WithholdAt", settings.withholdAt) && ok;
  if (settings.falseAt) ok = SetDword(key.get(), L"FalseAt", *settings.falseAt) && ok;
  ok = SetString(key.get(), L"Log", settings.logPath) && ok;
  ok = SetDword(key.get(), L"StartDelayMs", settings.startDelayMs) && ok;
  ok = SetDword(key.get(), L"CallDelayMs", settings.callDelayMs) && ok;
  return ok;
}

Settings ReadSettings() {
  Settings settings;
  win::UniqueKey key;
  // Without the key, the defaults of Settings are returned; with it, a missing number other than
  // FalseAt reads as 0.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kControlKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return settings;
  settings.bases = SplitMulti(ReadString(key.get(), L"Bases"));
  settings.withhold = SplitComma(ReadString(key.get(), L"Withhold"));
  settings.withholdAt = ReadDword(key.get(), L"WithholdAt").value_or(0);
  if (auto at = ReadDword(key.get(), L"FalseAt")) settings.falseAt = *at;
  settings.logPath = ReadString(key.get(), L"Log");
  settings.startDelayMs = ReadDword(key.get(), L"StartDelayMs").value_or(0);
  settings.callDelayMs = ReadDword(key.get(), L"CallDelayMs").value_or(0);
  return settings;
}

void ClearSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, kControlKey); }

bool Register(const std::wstring& dllPath, const std::wstring& serverExePath) {
  // Removes the old class key with its subkeys, so nothing of an earlier registration remains.
  Unregister();
  const std::wstring base = kClassKey;
  bool ok = true;
  {
    win::UniqueKey key = CreateKey(base, HKEY_CLASSES_ROOT);
    ok = key && SetString(key.get(), nullptr, L"Stand-in map shell application") && ok;
  }
  {
    win::UniqueKey key = CreateKey(base + L"\\InprocServer32", HKEY_CLASSES_ROOT);
    ok = key && SetString(key.get(), nullptr, dllPath) &&
         SetString(key.get(), L"ThreadingModel", L"Apartment") && ok;
  }
  // Called first, so the local server is registered even if an earlier write failed.
  return RegisterLocalServer(serverExePath) && ok;
}

// Can be used alone: it adds or replaces LocalServer32 and leaves an InprocServer32 entry
// untouched.
bool RegisterLocalServer(const std::wstring& serverExePath) {
  win::UniqueKey key = CreateKey(std::wstring(kClassKey) + L"\\LocalServer32", HKEY_CLASSES_ROOT);
  // The quotes keep a path with spaces together as one program name in the command line.
  return key && SetString(key.get(), nullptr, L"\"" + serverExePath + L"\"");
}

void Unregister() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey); }

std::vector<LogLine> ReadLog(const std::wstring& logPath) {
  std::vector<LogLine> out;
  // Sharing write and delete access allows reading while another process still has the log open.
  win::UniqueHandle file(CreateFileW(logPath.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return out;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    // getline cuts at the line feed only, so the carriage return of a Windows line end is still
    // there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    LogLine parsed;
    const auto mark = line.rfind(" [live ");
    if (mark != std::string::npos && line.back() == ']') {
      // In "Draw [live 3]" the mark is at 4 and the length is 13: the number starts at 4 + 7 = 11
      // and has 13 - 4 - 8 = 1 character. The line is then cut to "Draw".
      parsed.live = std::stol(line.substr(mark + 7, line.size() - mark - 8));
      line.resize(mark);
    }
    parsed.text = win::Widen(line);
    out.push_back(std::move(parsed));
  }
  return out;
}

// Leaves out the lines that begin with "free " and keeps the rest in log order, without their live
// counts.
std::vector<std::wstring> Calls(const std::vector<LogLine>& log) {
  std::vector<std::wstring> out;
  for (const auto& line : log)
    if (line.text.rfind(L"free ", 0) != 0) out.push_back(line.text);
  return out;
}

// The -1 tells an empty log from one whose last line reports 0 live.
long LastLive(const std::vector<LogLine>& log) { return log.empty() ? -1 : log.back().live; }

}  // namespace tarni::mapshell
