// Starting the freshly installed map shell as the user who runs the desktop.
#pragma once
#include <string>

namespace tarni::installer {

// Asks the desktop's own shell (through the shell window's IShellDispatch2)
// to start the program in the given folder. False when there is no desktop
// shell to ask; `started` tells whether the shell accepted the request.
bool StartThroughDesktopShell(const std::wstring& executable, const std::wstring& folder, bool& started);

// Starts the program in its own folder through the desktop's shell, so that
// it runs as the desktop's user, not with the installer's rights (which may
// be an administrator's). Where no desktop shell answers, or it refuses,
// nothing is started and the result is false: never with this process's
// own token.
bool StartAsDesktopUser(const std::wstring& executable);

}  // namespace tarni::installer
