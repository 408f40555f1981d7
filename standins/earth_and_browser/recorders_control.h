// Test-side control of the recorders that stand in for Google Earth and for
// the browser / .kml file type: placing them, registering them in the prefix,
// and reading the command line each one was started with.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tarni::recorders {

// HKCU keys that the viewer reads to find Google Earth.
inline constexpr wchar_t kGoogleEarthKey[] = L"Software\\Google\\Google Earth Plus";
inline constexpr wchar_t kGoogleEarthAutoupdateKey[] =
    L"Software\\Google\\Google Earth Plus\\autoupdate";
// Program identifier under which the recorder is registered for file types.
inline constexpr wchar_t kRecorderProgId[] = L"TarniTests.Recorder";

// Copies the recorder executable `recorderExe` into `folder` (created if
// missing) as `name` (e.g. L"googleearth.exe"); returns the copy's path, or
// empty on failure. An earlier command-line record of that copy is removed.
std::wstring Place(const std::wstring& recorderExe, const std::wstring& folder,
                   const std::wstring& name);

// The record file of a recorder copy: "<path without .exe>.cmdline".
std::wstring RecordPath(const std::wstring& recorderPath);
// The command line recorded by that copy, if it has run.
std::optional<std::wstring> Recorded(const std::wstring& recorderPath);
// Waits (polling) up to timeoutMs for the record.
std::optional<std::wstring> WaitRecorded(const std::wstring& recorderPath, DWORD timeoutMs);
// Removes the record so the next start can be told apart.
void Forget(const std::wstring& recorderPath);

// Sets (or, for nullopt, deletes) the values AppPath and InstallLocation.
bool SetGoogleEarth(const std::optional<std::wstring>& appPath,
                    const std::optional<std::wstring>& installLocation);
// Removes HKCU\Software\Google\Google Earth Plus.
void ClearGoogleEarth();

// Registers the recorder as the open command ("<exe>" "%1") of file
// extensions (".kml", ".html") and URL schemes ("http", "https") in
// HKEY_CLASSES_ROOT (Wine 8 reads file types and URL schemes there only; it
// does not merge HKCU\Software\Classes in). The registration that was there
// before is saved and put back by Restore() or the destructor.
class HandlerRegistration {
 public:
  HandlerRegistration() = default;
  ~HandlerRegistration() { Restore(); }
  HandlerRegistration(const HandlerRegistration&) = delete;
  HandlerRegistration& operator=(const HandlerRegistration&) = delete;

  // `recorderExe` empty: the names get no handler at all (the "nothing
  // installed" case), with what was there saved all the same.
  bool Register(const std::wstring& recorderExe, const std::vector<std::wstring>& names);
  void Restore();
  // Leaves the registration in place for good (for scripts).
  void Keep() {
    saved_.clear();
    progIdCreated_ = false;
  }

 private:
  struct Saved {
    std::wstring key;                   // under HKEY_CLASSES_ROOT
    std::optional<std::wstring> value;  // default value before; nullopt: key absent
  };
  void Save(const std::wstring& key);
  std::vector<Saved> saved_;
  bool progIdCreated_ = false;
};

}  // namespace tarni::recorders
