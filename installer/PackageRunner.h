// The package runner: starts Windows Installer on a package, or a program,
// and waits for it to end.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/installer/package_run.h"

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

// Installs the package (full path) with msiexec from the system folder,
// writing a verbose log into the temporary-files folder; retries while
// another installation is running.
InstallOutcome InstallPackage(const std::wstring& packagePath, const WaitStyle& style);

// Starts the program and waits until it has ended. False when it could not
// be started.
bool RunProgram(const std::wstring& executablePath, const WaitStyle& style);

}  // namespace tarni::installer
