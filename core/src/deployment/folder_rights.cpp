// Who may change a folder: the rule over its owner and its list.
#include "tarni/deployment/folder_rights.h"

namespace tarni::deployment {
namespace {

constexpr std::uint32_t kWriteInto =
    kAddFile | kAddSubdirectory | kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;
constexpr std::uint32_t kReplace = kDelete | kWriteDac | kWriteOwner | kGenericAll;
constexpr std::uint32_t kReplaceChild = kDeleteChild | kGenericAll;

bool Trusted(SidKind sid) {
  return sid == SidKind::System || sid == SidKind::Administrators || sid == SidKind::TrustedInstaller;
}

// The rights that the folder's entries give ordinary users on the folder
// itself. CREATOR OWNER in an entry for the folder itself names no one: it
// stands for the maker of what is made inside, which inherits it.
std::uint32_t UsersRights(const FolderRights& folder) {
  std::uint32_t rights = 0;
  for (const AccessEntry& entry : folder.allowed)
    if (!entry.inheritOnly && entry.sid == SidKind::Other) rights |= entry.mask;
  return rights;
}

bool Unknown(const FolderRights& folder) { return !folder.read || folder.link || !Trusted(folder.owner); }

}  // namespace

bool OpenToUsers(const FolderRights& folder) { return Unknown(folder) || (UsersRights(folder) & kWriteInto); }

std::optional<std::size_t> FirstFolderOpenToUsers(const std::vector<FolderRights>& chain) {
  if (chain.empty()) return 0;
  if (OpenToUsers(chain[0])) return 0;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const std::uint32_t rights = UsersRights(chain[i]);
    // The folder below is renamed or deleted through its parent's list.
    if (Unknown(chain[i]) || (rights & kReplace) || (rights & kReplaceChild)) return i;
  }
  return std::nullopt;
}

}  // namespace tarni::deployment
