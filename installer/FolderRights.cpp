// Who may change a folder, read through handles that follow no link.
#include "FolderRights.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

using deployment::SidKind;

// NT SERVICE\TrustedInstaller.
constexpr const wchar_t* kTrustedInstallerSid = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The length of the path's root: "C:\" or "\\server\share\" (0 when it has
// none that this can tell).
std::size_t RootLength(const std::wstring& path) {
  // Only the colon and backslash are checked, not the letter. "C:\App" gives 3, while "C:" or
  // "C:App" falls through to 0.
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.rfind(L"\\\\", 0) == 0) {
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return 0;
    // For "\\srv\share\dir" the search finds the backslashes at 5 and 11, so the root is the first
    // 12 characters. "\\srv\share" without a closing backslash gives 0, and ReadFolderChain then
    // reads that one folder and climbs no further.
    const std::size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? 0 : share + 1;
  }
  return 0;
}

}  // namespace

std::wstring ProgramFilesFolder() {
  win::TaskMemory<wchar_t*> path;
  // KF_FLAG_DONT_VERIFY returns the path without checking that the folder exists. On failure the
  // result is empty, which callers must handle.
  if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DONT_VERIFY, nullptr, path.put())) || !path) return {};
  std::wstring folder = path.get();
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// A null or malformed SID, or one that cannot be turned into text, ends as Other, so an unknown
// holder never passes for one of the named kinds.
SidKind KindOfSid(PSID sid) {
  if (!sid || !IsValidSid(sid)) return SidKind::Other;
  if (IsWellKnownSid(sid, WinLocalSystemSid)) return SidKind::System;
  if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return SidKind::Administrators;
  if (IsWellKnownSid(sid, WinCreatorOwnerSid)) return SidKind::CreatorOwner;
  // TrustedInstaller has no well-known SID type to test for, so its text form is compared.
  win::LocalMemory<wchar_t*> text;
  if (ConvertSidToStringSidW(sid, text.put()) && _wcsicmp(text.get(), kTrustedInstallerSid) == 0)
    return SidKind::TrustedInstaller;
  return SidKind::Other;
}

// The read flag is set only at the very end. Any earlier return can leave owner or allowed partly
// filled, so check read before relying on them.
deployment::FolderRights ReadFolderRights(const std::wstring& folder) {
  deployment::FolderRights rights;
  rights.path = win::Narrow(folder);
  // Backup semantics are needed to open a folder at all. The reparse flag opens a link itself, so
  // the rights read are the link's and not its target's.
  const win::UniqueHandle handle(CreateFileW(
      folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return rights;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return rights;
  rights.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;

  PSID owner = nullptr;
  PACL dacl = nullptr;  // both inside the descriptor
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &dacl, nullptr, descriptor.put()) != ERROR_SUCCESS)
    return rights;
  rights.owner = KindOfSid(owner);
  if (!dacl) {
    // No list at all: everyone may do everything.
    rights.allowed.push_back({SidKind::Other, deployment::kGenericAll, false});
  } else {
    ACL_SIZE_INFORMATION size{};
    if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return rights;
    // An empty list, unlike a missing one, allows nobody: the loop adds nothing and the folder
    // still counts as read.
    for (DWORD i = 0; i < size.AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(dacl, i, &entry)) return rights;
      const auto* header = static_cast<const ACE_HEADER*>(entry);
      // Allowing entries, conditional ones too (same layout); denying ones
      // only narrow what others allow.
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) continue;
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      // The SID lies inside the entry, starting at SidStart. An inherit-only entry applies to
      // children and not to this folder, so it is kept but marked.
      rights.allowed.push_back({KindOfSid(&ace->SidStart), ace->Mask, (header->AceFlags & INHERIT_ONLY_ACE) != 0});
    }
  }
  rights.read = true;
  return rights;
}

// The result runs from the folder up to its root. "C:\Program Files\App" gives itself, "C:\Program
// Files" (cut at 16) and "C:\" (kept at 3). A level that cannot be read still gets its entry.
std::vector<deployment::FolderRights> ReadFolderChain(const std::wstring& folder) {
  std::wstring path = folder;
  const std::size_t root = RootLength(path);
  while (path.size() > root && !path.empty() && path.back() == L'\\') path.pop_back();
  std::vector<deployment::FolderRights> chain;
  for (;;) {
    chain.push_back(ReadFolderRights(path.size() < root ? path + L"\\" : path));
    if (root == 0 || path.size() <= root) break;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 < root) break;
    // The folder above; the root keeps its backslash.
    path.resize(slash + 1 > root ? slash : root);
  }
  return chain;
}

}  // namespace tarni::installer
