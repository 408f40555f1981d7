// Starting the freshly installed map shell as the user who runs the desktop.
#pragma once
#include <string>

#include "PackageRunner.h"

namespace tarni::installer {

// How the program was started.
enum class StartRoute {
  NotStarted,
  DesktopShell,  // by the desktop's shell, with its user's rights; not waited for
  Direct,        // by this process, with its rights; waited for
};

// Asks the desktop's own shell (through the shell window's IShellDispatch2)
// to start the program in the given folder. False when there is no desktop
// shell to ask; `started` tells whether the shell accepted the request.
bool StartThroughDesktopShell(const std::wstring& executable, const std::wstring& folder, bool& started);

// Starts the program in its own folder: through the desktop's shell, so
// that an elevated installer does not hand its rights on; only where no
// desktop shell can be asked, directly, waiting until it has ended.
StartRoute StartAsDesktopUser(const std::wstring& executable, const WaitStyle& wait);

}  // namespace tarni::installer
