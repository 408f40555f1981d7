// Registration, settings and log reading for the stand-in map shell.
#include "mapshell_control.h"

#include <fstream>
#include <sstream>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::mapshell {
namespace {

// The byte count includes the terminating null, as REG_SZ data needs, so "abc" is written as 8
// bytes. A null name writes the key's default value, which the registration below relies on.
bool SetString(HKEY key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value)) == ERROR_SUCCESS;
}

// Opens the key if it exists and creates it otherwise, with write access only. The result is empty
// on failure, and callers test it before writing.
win::UniqueKey CreateKey(const std::wstring& path, HKEY root = HKEY_CURRENT_USER) {
  win::UniqueKey key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return {};
  return key;
}

}  // namespace

bool WriteSettings(const Settings& settings) {
  // FalseAt is written only when it is set, so without this deletion a value from an earlier
  // configuration would stay in force.
  ClearSettings();
  win::UniqueKey key = CreateKey(kControlKey);
  if (!key) return false;
  // REG_MULTI_SZ: every name followed by a null, then one more null.
  std::wstring multi;
  // The names A and B become A\0B\0\0, 5 characters or 10 bytes; an empty list is a single null.
  for (const auto& name : settings.bases) {
    multi += name;
    multi.push_back(L'\0');
  }
  multi.push_back(L'\0');
  bool ok = RegSetValueExW(key.get(), L"Bases", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(multi.data()),
                           static_cast<DWORD>(multi.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
  std::wstring withhold;
  // The roles are joined with commas, so "converter" and "factory" give "converter,factory". One
  // item that already holds commas is stored just like several items.
  for (const auto& role : settings.withhold) withhold += (withhold.empty() ? L"" : L",") + role;
  // The write stands before "&& ok" so that it is still attempted after an earlier failure, while
  // the result stays false.
  ok = SetString(key.get(), L"Withhold", withhold) && ok;
  ok = SetDword(key.get(), L"WithholdAt", settings.withholdAt) && ok;
  if (settings.falseAt) ok = SetDword(key.get(), L"FalseAt", *settings.falseAt) && ok;
  ok = SetString(key.get(), L"Log", settings.logPath) && ok;
  return ok;
}

void ClearSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, kControlKey); }

bool Register(const std::wstring& dllPath, const std::wstring& serverExePath) {
  // Starting from an empty class key keeps server entries of a previous registration from
  // surviving beside the new ones.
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
  {
    win::UniqueKey key = CreateKey(base + L"\\LocalServer32", HKEY_CLASSES_ROOT);
    // The quotes keep a path with spaces together as one program name in the command line that COM
    // runs.
    ok = key && SetString(key.get(), nullptr, L"\"" + serverExePath + L"\"") && ok;
  }
  return ok;
}

void Unregister() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey); }

// The build's "/out/a.dll" becomes "Z:\out\a.dll", Z: being Wine's usual drive for the Unix root.
// A path without a leading slash only has its slashes turned.
std::wstring WindowsPath(const std::string& buildPath) {
  std::wstring path = win::Widen(buildPath);
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::vector<LogLine> ReadLog(const std::wstring& logPath) {
  std::vector<LogLine> out;
  // Full sharing lets the log be read while a shell process still has it open for writing. A file
  // that cannot be opened gives the same empty result as an empty log.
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    LogLine parsed;
    const auto mark = line.rfind(" [live ");
    // The last mark counts, so the same characters inside a logged text do no harm. In "app.3
    // ->list [live 2]" the mark is at 12 and the length is 21: the number starts at 19 and is 21 -
    // 12 - 8 = 1 character long, and the text is cut back to 12.
    if (mark != std::string::npos && line.back() == ']') {
      parsed.live = std::stol(line.substr(mark + 7, line.size() - mark - 8));
      line.resize(mark);
    }
    parsed.text = win::Widen(line);
    out.push_back(std::move(parsed));
  }
  return out;
}

// Leaves out the "free " lines, so that expected call lists do not depend on when objects are
// destroyed. Error and server lines stay in.
std::vector<std::wstring> Calls(const std::vector<LogLine>& log) {
  std::vector<std::wstring> out;
  for (const auto& line : log)
    if (line.text.rfind(L"free ", 0) != 0) out.push_back(line.text);
  return out;
}

// An empty log gives -1, which a check for 0 live objects cannot mistake for success.
long LastLive(const std::vector<LogLine>& log) { return log.empty() ? -1 : log.back().live; }

}  // namespace tarni::mapshell
