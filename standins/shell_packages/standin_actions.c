/* Stand-in custom actions for the stand-in packages: what Windows Installer
 * reports when the user cancels an installation in its own window. A DLL
 * custom action that returns ERROR_INSTALL_USEREXIT ends the installation
 * exactly as the user's Cancel does, with exit code 1602. */
#include <windows.h>

__declspec(dllexport) UINT __stdcall UserCancels(unsigned long install) {
  (void)install;
  return ERROR_INSTALL_USEREXIT;
}
