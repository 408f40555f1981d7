// Who may change a folder the deployment writes into: the rule over each
// folder's owner and allowing entries, from the viewer's folder up to the
// root.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tarni/deployment/folder_rights.h"

using namespace tarni::deployment;

namespace {

constexpr std::uint32_t kFull = 0x1F01FF;     // FILE_ALL_ACCESS
constexpr std::uint32_t kReadRun = 0x1200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
constexpr std::uint32_t kModify = 0x1301BF;   // modify: read, write, run, DELETE
constexpr std::uint32_t kFileGenericWrite = 0x120116;

// A folder as Windows' own are: TrustedInstaller owns it, administrators
// and SYSTEM change it, users read and run.
FolderRights Closed(const std::string& path) {
  return {path,
          true,
          false,
          SidKind::TrustedInstaller,
          {{SidKind::TrustedInstaller, kFull},
           {SidKind::System, kFull},
           {SidKind::Administrators, kFull},
           {SidKind::CreatorOwner, 0x10000000, true},
           {SidKind::Other, kReadRun}}};
}

FolderRights With(FolderRights folder, AccessEntry entry) {
  folder.allowed.push_back(entry);
  return folder;
}

// Viewer folder, Plugins, the shell's folder, Program Files, the root.
std::vector<FolderRights> Chain() {
  return {Closed("C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel"), Closed("C:\\Program Files\\2GIS\\Plugins"),
          Closed("C:\\Program Files\\2GIS"), Closed("C:\\Program Files"), Closed("C:\\")};
}

TEST(DeploymentFolderRights, OrdinaryUsersThatCouldChangeTheViewerFolderAreFoundWhereTheyCould) {
  const struct {
    const char* what;
    std::size_t folder;  // where the change is made
    AccessEntry entry;
    std::optional<std::size_t> open;
  } rows[] = {
      {"all closed", 0, {SidKind::Other, kReadRun}, std::nullopt},
      // Into the viewer's folder itself.
      {"users add a file", 0, {SidKind::Other, kAddFile}, 0},
      {"users add a subfolder", 0, {SidKind::Other, kAddSubdirectory}, 0},
      {"users delete what is in it", 0, {SidKind::Other, kDeleteChild}, 0},
      {"users delete it", 0, {SidKind::Other, kDelete}, 0},
      {"users change its rights", 0, {SidKind::Other, kWriteDac}, 0},
      {"users take it", 0, {SidKind::Other, kWriteOwner}, 0},
      {"users have generic write", 0, {SidKind::Other, kGenericWrite}, 0},
      {"users have generic all", 0, {SidKind::Other, kGenericAll}, 0},
      {"users write files' data only", 0, {SidKind::Other, kFileGenericWrite}, 0},
      {"inherit-only for what is made inside", 0, {SidKind::Other, kFull, true}, std::nullopt},
      {"CREATOR OWNER on the folder itself", 0, {SidKind::CreatorOwner, kFull}, std::nullopt},
      {"administrators full", 0, {SidKind::Administrators, kFull}, std::nullopt},
      // A folder above: renamed, deleted or opened up.
      {"Plugins may be renamed", 1, {SidKind::Other, kDelete}, 1},
      {"Plugins' rights may be changed", 1, {SidKind::Other, kWriteDac}, 1},
      {"Plugins may be taken", 1, {SidKind::Other, kWriteOwner}, 1},
      {"Plugins' children may be deleted", 1, {SidKind::Other, kDeleteChild}, 1},
      {"the shell's folder modified by users (C:\\2GIS)", 2, {SidKind::Other, kModify}, 2},
      {"the root's children may be deleted", 4, {SidKind::Other, kDeleteChild}, 4},
      // Creating and writing above is no way to the viewer's folder.
      {"users add folders in the root", 4, {SidKind::Other, kAddSubdirectory | kAddFile}, std::nullopt},
      {"users write in Plugins", 1, {SidKind::Other, kFileGenericWrite}, std::nullopt},
      {"inherit-only modify in the root", 4, {SidKind::Other, kModify, true}, std::nullopt},
  };
  for (const auto& row : rows) {
    std::vector<FolderRights> chain = Chain();
    chain[row.folder] = With(chain[row.folder], row.entry);
    EXPECT_EQ(FirstFolderOpenToUsers(chain), row.open) << row.what;
  }
}

TEST(DeploymentFolderRights, OwnerUnreadableRightsLinksAndNoListCountAsOpen) {
  for (std::size_t i = 0; i < Chain().size(); ++i) {
    for (const SidKind owner : {SidKind::System, SidKind::Administrators, SidKind::TrustedInstaller}) {
      std::vector<FolderRights> chain = Chain();
      chain[i].owner = owner;
      EXPECT_EQ(FirstFolderOpenToUsers(chain), std::nullopt) << i;
    }
    std::vector<FolderRights> chain = Chain();
    chain[i].owner = SidKind::Other;  // an owner may change the rights
    EXPECT_EQ(FirstFolderOpenToUsers(chain), i);
    chain = Chain();
    chain[i].owner = SidKind::CreatorOwner;
    EXPECT_EQ(FirstFolderOpenToUsers(chain), i);
    chain = Chain();
    chain[i].read = false;
    EXPECT_EQ(FirstFolderOpenToUsers(chain), i);
    chain = Chain();
    chain[i].link = true;
    EXPECT_EQ(FirstFolderOpenToUsers(chain), i);
    chain = Chain();
    chain[i].allowed = {{SidKind::Other, kGenericAll}};  // no list: everyone everything
    EXPECT_EQ(FirstFolderOpenToUsers(chain), i);
  }
  // The closest folder is named.
  std::vector<FolderRights> chain = Chain();
  chain[3].owner = SidKind::Other;
  chain[1] = With(chain[1], {SidKind::Other, kDelete});
  EXPECT_EQ(FirstFolderOpenToUsers(chain), 1u);
  EXPECT_EQ(FirstFolderOpenToUsers({}), 0u);
}

TEST(DeploymentFolderRights, OneFolderAloneIsOpenByItsOwnRightsOnly) {
  EXPECT_FALSE(OpenToUsers(Closed("C:\\Program Files\\TarniGPS")));
  EXPECT_TRUE(OpenToUsers(With(Closed("C:\\P"), {SidKind::Other, kDelete})));
  EXPECT_TRUE(OpenToUsers(With(Closed("C:\\P"), {SidKind::Other, kAddFile})));
  EXPECT_FALSE(OpenToUsers(With(Closed("C:\\P"), {SidKind::Other, kAddFile, true})));
  FolderRights owned = Closed("C:\\P");
  owned.owner = SidKind::Other;
  EXPECT_TRUE(OpenToUsers(owned));
  EXPECT_TRUE(OpenToUsers(FolderRights{"C:\\P"}));  // not read
}

}  // namespace
