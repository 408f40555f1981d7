// Copy, folder and shortcut routines of the viewer deployment.
#pragma once
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "tarni/installer/deployment.h"
#include "tarni/setup/file_digest.h"
#include "tarni/win/handles.h"

namespace tarni::installer {

// A copy that failed; what() is the UTF-8 text for the standard error box.
class CopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder written into by an elevated program, opened once without
// following a link and held without letting anyone rename or remove it (nor,
// so, any folder above it) while it is held. Refused, as if it could not be
// opened (ERROR_ACCESS_DENIED, redirected()), when it is a link itself or is
// reached through one: the name the system gives the open folder is then
// not the one asked for. Files are made, replaced and renamed in it by bare
// names relative to its handle, so that nothing written later follows a
// link put in its place.
class HeldFolder {
 public:
  explicit HeldFolder(std::wstring folder);
  explicit operator bool() const { return static_cast<bool>(handle_); }
  HANDLE get() const { return handle_.get(); }
  // Why it is not held: the system error code.
  DWORD error() const { return error_; }
  // It was opened, but is a link or reached through one.
  bool redirected() const { return redirected_; }
  // The name the system gives the open folder ("C:\...", without "\\?\").
  const std::wstring& finalPath() const { return finalPath_; }

 private:
  win::UniqueHandle handle_;
  DWORD error_ = 0;
  bool redirected_ = false;
  std::wstring finalPath_;
};

// Copies the file whole or not at all: the content goes into a temporary
// file in the destination's folder, which is flushed, given the source's
// last-write time (to two seconds) and attributes (except read-only), and
// only then replaces the destination. Throws CopyError, naming the source or
// the destination, when the source cannot be opened or read or the
// destination cannot be created, written or replaced; the earlier
// destination is then untouched and the temporary file removed. The
// destination's folder is held (HeldFolder) from the first look at the
// destination until the copy has replaced it: the temporary file is made in
// it, and renamed over the destination, through handles and bare names; a
// folder that is a link, or reached through one, is the create error.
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
// Program Files may let every user change what is made in it): owned by
// Administrators (an owner may always change the rights, so never the
// account that runs the deployment, whose unelevated programs are an
// ordinary user's), full control for SYSTEM and Administrators, reading and
// running for Users. Objects made in it inherit them; the handoff file's
// Users grant is its own.
inline constexpr const wchar_t* kDeployedFolderSecurity = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

// Makes the folder with kDeployedFolderSecurity. True when it was made;
// false with the system error code otherwise (ERROR_ALREADY_EXISTS for one
// that exists).
bool CreateDeployedFolder(const std::wstring& path, DWORD& error);

// The desktop folder as the shell names it (owner window for any UI), or
// empty when it cannot name it.
std::wstring DesktopFolder(HWND owner);

// How saving the desktop shortcut went: its file when it was saved, or why
// the desktop folder was refused; neither when it could not be saved for
// another reason (no desktop folder, a failure).
struct SavedShortcut {
  std::wstring path;
  std::optional<ShortcutRefusal> refused;
};

// Saves the desktop shortcut to the target, into the desktop folder only
// when that folder, held without following a link (HeldFolder), is inside
// the user's own profile (the profile folder as the system knows it, not as
// the user's settings name it): the link's bytes are made in memory and
// written into a new file made in the held folder, which then replaces any
// TarniGPS.lnk there by a rename through handles.
SavedShortcut SaveDesktopShortcut(HWND owner, const std::wstring& target);

}  // namespace tarni::installer
