// Test-side control of the stand-in map shell: registering it in the prefix,
// telling it what to serve, and reading what the program under test did to it.
//
// The stand-in reads its settings from HKCU\Software\TarniTests\MapShell every
// time an application object is created, so a test sets them before it starts
// the program under test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tarni::mapshell {

// Key (under HKEY_CURRENT_USER) that holds the stand-in's settings.
inline constexpr wchar_t kControlKey[] = L"Software\\TarniTests\\MapShell";
// The shell class's registration (under HKEY_CLASSES_ROOT). Wine 8 does not
// merge HKCU\Software\Classes into HKEY_CLASSES_ROOT (neither COM nor the
// registry API sees a class registered only there), so the stand-in is
// registered with the machine's classes, where an installed shell is too.
inline constexpr wchar_t kClassKey[] = L"CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}";

// What the stand-in serves.
struct Settings {
  // Base names in enumeration order (none, duplicates, case variants,
  // trailing blanks are all allowed).
  std::vector<std::wstring> bases;
  // Objects the stand-in does not hand out, any of:
  //   application  the class object creates nothing
  //   baselist     application method 3
  //   enumerator   base list method 1
  //   entry        base enumerator method 1 at fetch `withholdAt` (status S_OK, no object)
  //   lookup       base list method 2
  //   view         application method 4
  //   factory      base view method 4
  //   container    base view method 7
  //   map          map container method 2
  //   source       map method 12
  //   converter    the method-12 object does not offer the converter interface
  //   geopoint     point factory method 4
  //   mappoint     converter method 2
  std::vector<std::wstring> withhold;
  unsigned withholdAt = 0;
  // Fetch (0-based) at which the enumerator answers S_FALSE together with an
  // entry; the regular end after the last base is S_FALSE with no entry.
  std::optional<unsigned> falseAt;
  // Log file (Windows path). Empty: no log.
  std::wstring logPath;
  // A slow shell: milliseconds before it hands out its class (the in-process
  // server in DllGetClassObject, the local server before it registers the
  // class object), and before it answers each call. kNever: it never does.
  DWORD startDelayMs = 0;
  DWORD callDelayMs = 0;
};

// A delay that never ends: a shell that does not answer.
inline constexpr DWORD kNever = INFINITE;

// Writes the settings (replacing earlier ones).
bool WriteSettings(const Settings& settings);
// Reads the settings back, as the stand-in does when an application object
// is created; without the settings key, the defaults.
Settings ReadSettings();
// Removes the settings key.
void ClearSettings();

// Registers the stand-in as the shell class for the current user:
// InprocServer32 = dllPath (ThreadingModel Apartment), LocalServer32 = the
// quoted serverExePath, as an installed shell would have it.
bool Register(const std::wstring& dllPath, const std::wstring& serverExePath);
// The LocalServer32 part alone: the quoted serverExePath, as the stand-in
// shell package writes it.
bool RegisterLocalServer(const std::wstring& serverExePath);
// Removes the class registration.
void Unregister();

// One parsed line of the stand-in's log.
struct LogLine {
  std::wstring text;  // e.g. "map.4 point=map(82.91944444444445,55.02513888888889) 2000 -1 0"
  long live = -1;     // live objects after the call
};

// Reads the log (UTF-8) into lines; a missing file gives nothing.
std::vector<LogLine> ReadLog(const std::wstring& logPath);
// The calls alone: lines that are not object releases ("free ...").
std::vector<std::wstring> Calls(const std::vector<LogLine>& log);
// Live objects after the last logged event; -1 when the log is empty.
long LastLive(const std::vector<LogLine>& log);

}  // namespace tarni::mapshell
