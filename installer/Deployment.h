// Copy, folder and shortcut routines of the viewer deployment.
#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

namespace tarni::installer {

// A copy that failed; what() is the UTF-8 text for the standard error box.
class CopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies the file whole. The copy gets the source's last-write time (to two
// seconds) and attributes, except read-only. Throws CopyError when the source
// cannot be opened or read or the destination cannot be created or written.
void CopyFileWithTime(const std::wstring& source, const std::wstring& destination);

// The desktop folder as the shell names it (owner window for any UI), or
// empty when it cannot name it.
std::wstring DesktopFolder(HWND owner);

// Saves the desktop shortcut to the target; failures are not reported, and
// without a desktop folder nothing is saved.
void SaveDesktopShortcut(HWND owner, const std::wstring& target);

}  // namespace tarni::installer
