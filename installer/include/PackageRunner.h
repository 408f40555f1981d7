// The package runner: starts Windows Installer on a package, or a program,
// and waits for it to end.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/installer/package_run.h"
#include "tarni/win/handles.h"

namespace tarni::installer {

// How the caller waits. The worker blocks; the window's thread keeps
// painting and handling sent messages while its window takes no input.
struct WaitStyle {
  HWND blockedWindow = nullptr;  // set: pump messages for this window's thread
  HANDLE stop = nullptr;         // set (worker): an event that ends the wait
};

// Waits for the handle (or only the time, with a null handle). Returns
// false when the program is ending: on the window's thread when WM_QUIT
// arrived (it is posted again), on the worker when the stop event is set.
bool WaitFor(HANDLE handle, DWORD milliseconds, const WaitStyle& style);

// A package opened for reading with no write or delete sharing: while it
// is held, no one can change, replace, rename or delete it, so Windows
// Installer, which runs with the installer's rights, reads the very file
// that was chosen. A matching folder is held as well (it is handed on like
// a package, and fails there).
class HeldPackage {
 public:
  explicit HeldPackage(std::wstring path);
  const std::wstring& path() const { return path_; }
  bool held() const { return static_cast<bool>(file_); }
  // The open package, for reading it before it is run.
  HANDLE handle() const { return file_.get(); }
  // Why it could not be opened (0 when held).
  DWORD error() const { return error_; }

 private:
  std::wstring path_;
  win::UniqueHandle file_;
  DWORD error_ = 0;
};

// The folder for this run's Windows Installer logs, ending with a
// backslash: made on first use (NewLogFolder), and again should it have
// gone; empty when it cannot be made, and then no log is written.
std::wstring LogFolder();
// Makes a new log folder with its own permissions (see LogFolderName).
std::wstring NewLogFolder();

// What every later run of Windows Installer is given besides the package
// and its log (the command line's /S and /norestart); set at the start,
// before any run.
void SetMsiexecSwitches(const MsiexecSwitches& switches);

// Installs the held package with msiexec from the system folder, working in
// the system folder, writing a verbose log into LogFolder(); retries while
// another installation is running. A package that is not held is a run that
// could not be started, with the error of its opening.
InstallOutcome InstallPackage(const HeldPackage& package, const WaitStyle& style);

}  // namespace tarni::installer
