// Who may change a folder the deployment writes into: the rule that reads a
// folder's owner and the allowing entries of its list (and those of every
// folder above it) and says whether an ordinary user (anyone but SYSTEM,
// Administrators and TrustedInstaller, an administrator's own unelevated
// programs included) could change what the folder holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarni::deployment {

// Whose an owner or an entry is.
enum class SidKind { System, Administrators, TrustedInstaller, CreatorOwner, Other };

// One allowing entry of a folder's list (denying entries are not read: they
// may only narrow what the rule takes as allowed).
struct AccessEntry {
  SidKind sid = SidKind::Other;
  std::uint32_t mask = 0;
  bool inheritOnly = false;  // for what is made inside, not for the folder
};

// A folder as read through a handle opened without following a link. A
// list that is absent (no DACL: everyone may do everything) is read as one
// entry for Other with kGenericAll.
struct FolderRights {
  std::string path;
  bool read = false;  // owner and list could be read
  bool link = false;  // the folder is itself a reparse point
  SidKind owner = SidKind::Other;
  std::vector<AccessEntry> allowed{};
};

// The access rights the rule looks at.
inline constexpr std::uint32_t kAddFile = 0x2;            // FILE_ADD_FILE
inline constexpr std::uint32_t kAddSubdirectory = 0x4;    // FILE_ADD_SUBDIRECTORY
inline constexpr std::uint32_t kDeleteChild = 0x40;       // FILE_DELETE_CHILD
inline constexpr std::uint32_t kDelete = 0x10000;         // DELETE
inline constexpr std::uint32_t kWriteDac = 0x40000;       // WRITE_DAC
inline constexpr std::uint32_t kWriteOwner = 0x80000;     // WRITE_OWNER
inline constexpr std::uint32_t kGenericAll = 0x10000000;  // GENERIC_ALL
inline constexpr std::uint32_t kGenericWrite = 0x40000000;

// `chain` is the folder first, then each folder above it up to the root.
// The first folder of the chain through which an ordinary user could
// change what the first one holds: write into the first folder (add a
// file or subfolder, delete what is in it, change its rights or owner,
// delete it), rename or replace it or any folder above it (DELETE,
// WRITE_DAC or WRITE_OWNER on that folder, FILE_DELETE_CHILD on the folder
// above), or change a folder's rights as its owner (an owner that is none
// of SYSTEM, Administrators, TrustedInstaller). A folder whose rights could
// not be read, or that is a link, counts as open. Nothing when no ordinary
// user can; an empty chain counts as open at 0.
std::optional<std::size_t> FirstFolderOpenToUsers(const std::vector<FolderRights>& chain);

// The one folder alone (nothing above it is read): whether an ordinary user
// could write into it, delete it or change its rights.
bool OpenToUsers(const FolderRights& folder);

}  // namespace tarni::deployment
