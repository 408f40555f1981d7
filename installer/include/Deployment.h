// Copy, folder and shortcut routines of the viewer deployment.
#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tarni/setup/file_digest.h"

namespace tarni::installer {

// A copy that failed; what() is the UTF-8 text for the standard error box.
class CopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies the file whole or not at all: the content goes into a temporary
// file in the destination's folder, which is flushed, given the source's
// last-write time (to two seconds) and attributes (except read-only), and
// only then replaces the destination. Throws CopyError, naming the source or
// the destination, when the source cannot be opened or read or the
// destination cannot be created, written or replaced; the earlier
// destination is then untouched and the temporary file removed.
//
// With grantUsers, the temporary file lets the local Users group read and
// write its data (GrantUsersReadWrite) before it replaces the destination,
// through its own handle: at no moment are rights granted on a name that
// another program could have put something else under. A grant that fails
// does not stop the copy; its system error code is returned (0 when it was
// made or not asked for).
//
// With `digest`, it is given the digest of the bytes the copy holds. With
// `expected`, the bytes read from the source's handle must be those (the
// medium's payload list): otherwise the copy never takes the destination's
// place and a CopyError says that the source is changed.
DWORD CopyFileWithTime(const std::wstring& source, const std::wstring& destination, bool grantUsers = false,
                       setup::FileDigest* digest = nullptr, const setup::FileDigest* expected = nullptr);

// Lets the local Users group read and write the data of the open file
// (kUsersFileRights, and nothing more), keeping its inherited entries;
// nothing is added when an entry of the file already allows that. The
// handle needs READ_CONTROL and WRITE_DAC. The system error code, 0 when
// done.
DWORD GrantUsersReadWrite(HANDLE file);

// The permissions of every folder the deployment makes, set as it is made
// and not inherited, whichever folder the shell lives in (one outside
// Program Files may let every user change what is made in it): full control
// for SYSTEM and Administrators, reading and running for Users. Objects made
// in it inherit them; the handoff file's Users grant is its own.
inline constexpr const wchar_t* kDeployedFolderSecurity = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

// Makes the folder with kDeployedFolderSecurity. True when it was made;
// false with the system error code otherwise (ERROR_ALREADY_EXISTS for one
// that exists).
bool CreateDeployedFolder(const std::wstring& path, DWORD& error);

// The desktop folder as the shell names it (owner window for any UI), or
// empty when it cannot name it.
std::wstring DesktopFolder(HWND owner);

// Saves the desktop shortcut to the target; failures are not reported, and
// without a desktop folder nothing is saved. The shortcut's file when it
// was saved, otherwise empty.
std::wstring SaveDesktopShortcut(HWND owner, const std::wstring& target);

}  // namespace tarni::installer
