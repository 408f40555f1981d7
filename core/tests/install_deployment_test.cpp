// Deployment folders, copy list, shortcut file and select-all label.
#include <gtest/gtest.h>

#include "tarni/deployment/layout.h"
#include "tarni/installer/city_list.h"
#include "tarni/installer/deployment.h"
#include "tarni/installer/select_all.h"

using namespace tarni::installer;
using namespace tarni::deployment;

namespace {

TEST(InstallDeploymentFolders, FollowTheShellExecutable) {
  const DeploymentFolders f =
      MakeDeploymentFolders("D:\\medium\\", "C:\\Program Files\\2GIS\\grym.exe", "C:\\Program Files");
  EXPECT_EQ(f.source, "D:\\medium\\ZERIrededez\\");
  EXPECT_EQ(f.shell, "C:\\Program Files\\2GIS\\");
  EXPECT_EQ(f.plugins, "C:\\Program Files\\2GIS\\Plugins\\");
  EXPECT_EQ(f.viewer, "C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\");
  // The uninstaller's folder does not follow the shell.
  EXPECT_EQ(f.uninstaller, "C:\\Program Files\\TarniGPS\\");
  EXPECT_EQ(MakeDeploymentFolders("D:\\", "D:\\2GIS\\grym.exe", "C:\\Program Files (x86)\\").uninstaller,
            "C:\\Program Files (x86)\\TarniGPS\\");
}

TEST(InstallDeploymentFolders, DriveColonEndsTheShellFolder) {
  const DeploymentFolders f = MakeDeploymentFolders("D:\\", "C:grym.exe", "C:\\Program Files");
  EXPECT_EQ(f.shell, "C:");
  EXPECT_EQ(f.plugins, "C:Plugins\\");
  EXPECT_EQ(f.viewer, "C:Plugins\\Tarni Ostrel\\");
}

// Which file is granted is the viewer button's test; here, the rights: what
// a standard user's viewer needs to open the handoff file for reading and
// for writing its data, write it at offset 0 and set its end
// (FILE_WRITE_DATA), and nothing that lets a user change how the file is
// for others.
TEST(InstallUsersGrant, RightsAreReadingAndWritingTheDataAlone) {
  constexpr std::uint32_t kReadData = 0x1, kWriteData = 0x2, kAppendData = 0x4, kReadEa = 0x8,
                          kReadAttributes = 0x80, kReadControl = 0x20000, kSynchronize = 0x100000;
  EXPECT_EQ(kUsersFileRights,
            kReadData | kWriteData | kAppendData | kReadEa | kReadAttributes | kReadControl | kSynchronize);
  EXPECT_EQ(0x0012008Fu, kUsersFileRights);
  constexpr std::uint32_t kWriteEa = 0x10, kExecute = 0x20, kWriteAttributes = 0x100, kDelete = 0x10000,
                          kWriteDac = 0x40000, kWriteOwner = 0x80000, kGenericWrite = 0x40000000,
                          kGenericAll = 0x10000000;
  for (std::uint32_t wider :
       {kWriteEa, kExecute, kWriteAttributes, kDelete, kWriteDac, kWriteOwner, kGenericWrite, kGenericAll})
    EXPECT_EQ(kUsersFileRights & wider, 0u) << std::hex << wider;
}

TEST(InstallUsersGrant, MadeUnlessAnEntryAlreadyAllowsReadAndWrite) {
  EXPECT_TRUE(NeedsUsersGrant(0));                                   // only inherited entries
  EXPECT_TRUE(NeedsUsersGrant(kFileGenericRead));                    // read alone
  EXPECT_TRUE(NeedsUsersGrant(kFileWriteData | kFileAppendData));    // write alone
  EXPECT_TRUE(NeedsUsersGrant(kUsersFileRights & ~0x2u));           // without write data
  EXPECT_FALSE(NeedsUsersGrant(kUsersFileRights));                  // the grant of an earlier deployment
  EXPECT_FALSE(NeedsUsersGrant(0x001201BFu));                        // FILE_GENERIC_READ | WRITE: wider, left as it is
}

TEST(InstallShortcutPath, OneBackslashBetweenDesktopAndName) {
  EXPECT_EQ(ShortcutPath("C:\\Users\\me\\Desktop"), "C:\\Users\\me\\Desktop\\TarniGPS.lnk");
  EXPECT_EQ(ShortcutPath("C:\\Users\\me\\Desktop\\"), "C:\\Users\\me\\Desktop\\TarniGPS.lnk");
  EXPECT_EQ(ShortcutPath("C:\\"), "C:\\TarniGPS.lnk");
  EXPECT_EQ(ShortcutPath(""), std::nullopt);
}

TEST(InstallCopyErrors, QuoteTheFullPath) {
  EXPECT_EQ(
      CannotOpenMessage("D:\\m\\ZERIrededez\\point_f.png", "The system cannot find the file specified."),
      "Cannot open file \"D:\\m\\ZERIrededez\\point_f.png\". The system cannot find the file specified.");
  EXPECT_EQ(CannotCreateMessage("C:\\x\\Tarni.bin", "Access denied."),
            "Cannot create file \"C:\\x\\Tarni.bin\". Access denied.");
}

TEST(InstallSelectAll, AlternatesCaptionAndBoxes) {
  SelectAll s;
  EXPECT_FALSE(s.flag());
  auto first = s.Click();
  EXPECT_TRUE(first.tickAll);
  EXPECT_EQ(first.caption, "Отменить выбор");
  auto second = s.Click();
  EXPECT_FALSE(second.tickAll);
  EXPECT_EQ(second.caption, "Выбрать все города");  // no leading space, unlike the first caption
}

TEST(InstallerCities, OrderPatternsAndMessages) {
  const auto& cities = InstallerCities();
  EXPECT_STREQ(cities[2].pattern, "2GISData_Biysk*.msi");
  EXPECT_STREQ(cities[10].pattern, "2GISData_N_Novgorod*.msi");
  EXPECT_STREQ(cities[10].caption, "Нижний Новгород");
  EXPECT_EQ(MissingBaseMessage(cities[14]), "Базы города Омск нет в каталоге");
  // Captions in Russian alphabetical order (Cyrillic UTF-8 without Ё sorts
  // bytewise), and no city word begins another, so no pattern catches a
  // neighbour's package.
  for (std::size_t i = 1; i < cities.size(); ++i)
    EXPECT_LT(std::string(cities[i - 1].caption), std::string(cities[i].caption)) << i;
  for (const auto& a : cities)
    for (const auto& b : cities) {
      if (&a == &b) continue;
      const std::string stemA = std::string(a.pattern).substr(0, std::string(a.pattern).find('*'));
      EXPECT_NE(std::string(b.pattern).rfind(stemA, 0), 0u) << a.pattern << " matches " << b.pattern;
    }
}

}  // namespace
