// The uninstall entry: its values after a deployment, and the record of
// what the deployment wrote, written, read back, damaged and merged.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tarni/deployment/uninstall_entry.h"
#include "tarni/paths.h"

using namespace tarni::deployment;

namespace {

// Pins down the uninstall entry and the record kept inside it. UninstallEntryValues turns a
// deployment into named values, the last of which is a list with one text line per installed item.
// FormatItem writes such a line and ParseItem reads it back or returns nothing, while ParseRecord
// does so for a whole list and leaves out the lines that were refused. MergeRecords then joins the
// items of an earlier deployment with those of a later one. The digest here is 64 lowercase
// hexadecimal digits, the form ParseItem accepts for a file.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(InstallUninstallEntry, ValuesNameTheProgramItsUninstallerAndItsRecord) {
  // The folders end with a backslash, and the expected texts append file names to them directly.
  const std::string viewer = "C:\\Program Files (x86)\\2GIS\\Plugins\\Tarni Ostrel\\";
  const std::vector<InstalledItem> items = {
      {.kind = ItemKind::Rewritten, .path = viewer + "Tarni.bin"},
      {.kind = ItemKind::File, .path = viewer + "Lokamir.exe", .size = 2049, .sha256 = kDigest},
  };
  const std::string uninstaller = "C:\\Program Files (x86)\\TarniGPS\\";
  const std::vector<EntryValue> values =
      UninstallEntryValues({"1.1.0.2", viewer, 5000, items, "20240521", uninstaller});
  using Type = EntryValue::Type;
  // Listed in the order the values must come, since the loop below compares by position and not by
  // name.
  const struct {
    const char* name;
    Type type;
    std::string text;
    std::uint32_t number;
  } expected[] = {
      {"DisplayName", Type::Text, "TarniGPS 1.1.0.2", 0},
      {"DisplayVersion", Type::Text, "1.1.0.2", 0},
      {"Publisher", Type::Text, "TarniGPS", 0},
      {"InstallLocation", Type::Text, viewer, 0},
      {"DisplayIcon", Type::Text, viewer + "Lokamir.exe,0", 0},
      {"InstallDate", Type::Text, "20240521", 0},
      {"EstimatedSize", Type::Number, "", 5},
      {"NoModify", Type::Number, "", 1},
      {"NoRepair", Type::Number, "", 1},
      {"UninstallString", Type::Text, "\"" + uninstaller + "Uninstall.exe\"", 0},
      {"QuietUninstallString", Type::Text, "\"" + uninstaller + "Uninstall.exe\" /S", 0},
  };
  // The extra one is the item list, checked after the loop. This has to be an ASSERT, because with
  // fewer values the loop would index past the end.
  ASSERT_EQ(values.size(), std::size(expected) + 1);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(values[i].name, expected[i].name);
    EXPECT_EQ(values[i].type, expected[i].type);
    EXPECT_EQ(values[i].text, expected[i].text);
    EXPECT_EQ(values[i].number, expected[i].number);
  }
  EXPECT_EQ(values.back().name, "TarniGPSItems");
  EXPECT_EQ(values.back().type, Type::TextList);
  // A rewritten file is recorded by its path alone, whereas a plain file also carries its size and
  // digest.
  EXPECT_EQ(values.back().list, (std::vector<std::string>{"rewritten|" + viewer + "Tarni.bin",
                                                          "file|" + viewer + "Lokamir.exe|2049|" + kDigest}));
}

TEST(InstallUninstallEntry, EstimatedSizeIsInKibRoundedUp) {
  EXPECT_EQ(EstimatedSizeKiB(0), 0u);
  EXPECT_EQ(EstimatedSizeKiB(1), 1u);
  EXPECT_EQ(EstimatedSizeKiB(1024), 1u);
  EXPECT_EQ(EstimatedSizeKiB(1025), 2u);
  // The largest size must stop at the largest 32-bit number. Rounding up by first adding 1023
  // would wrap round to 1022 and give 0.
  EXPECT_EQ(EstimatedSizeKiB(~std::uint64_t{0}), 0xFFFFFFFFu);
}

TEST(InstallUninstallRecord, EachKindReadsBackAsWritten) {
  // The samples take in an empty file, the largest 64-bit size, a network path and Cyrillic names,
  // besides the differing number of fields per kind.
  const InstalledItem items[] = {
      {.kind = ItemKind::File,
       .path = "C:\\Program Files\\ДубльГИС\\Plugins\\Markolin.dgxpi",
       .size = 0,
       .sha256 = kDigest},
      {.kind = ItemKind::File,
       .path = "\\\\server\\share\\Tarni Ostrel\\point_f.png",
       .size = 18446744073709551615u,
       .sha256 = kDigest},
      {.kind = ItemKind::Rewritten, .path = "D:\\2GIS\\Plugins\\Tarni Ostrel\\Tarni.bin"},
      {.kind = ItemKind::Folder, .path = "D:\\2GIS\\Plugins\\Tarni Ostrel\\"},
      {.kind = ItemKind::Shortcut,
       .path = "C:\\Users\\Оля\\Рабочий стол\\TarniGPS.lnk",
       .target = "D:\\2GIS\\Plugins\\Tarni Ostrel\\Lokamir.exe"},
  };
  for (const InstalledItem& item : items) {
    const std::string line = FormatItem(item);
    // Whole items are compared, so fields that a kind does not write must read back with their
    // default values.
    EXPECT_EQ(ParseItem(line), item) << line;
  }
}

TEST(InstallUninstallRecord, LinesThatNameNothingSafelyAreSkipped) {
  // Each line breaks one rule of the format. Paths must be absolute, because a relative one would
  // name a different file depending on the current folder or drive.
  const std::string lines[] = {
      "",
      "file",
      "file|C:\\a.exe|12",                               // no digest
      "file|C:\\a.exe|12|" + kDigest + "|extra",         // a field too many
      "file|C:\\a.exe||" + kDigest,                      // no size
      "file|C:\\a.exe|-1|" + kDigest,                    // not a size
      "file|C:\\a.exe|12x|" + kDigest,                   // not a size
      "file|C:\\a.exe|99999999999999999999|" + kDigest,  // beyond 64 bits
      "file|C:\\a.exe|12|" + kDigest.substr(1),          // digest too short
      "file|C:\\a.exe|12|" + std::string(64, 'A'),       // not lowercase hexadecimal
      "file|a.exe|12|" + kDigest,                        // relative: the current folder's
      "rewritten|\\Tarni.bin",                           // the current drive's
      "rewritten|C:Tarni.bin",                           // the drive's current folder's
      "folder|",                                         // nothing
      "folder|C:\\a\\|C:\\b\\",                          // two paths
      "shortcut|C:\\d\\TarniGPS.lnk",                    // no target
      "shortcut|C:\\d\\TarniGPS.lnk|Lokamir.exe",        // relative target
      "registry|HKLM\\Software\\Other",                  // a kind this version does not know
      "FILE|C:\\a.exe|12|" + kDigest,                    // the words are lowercase
  };
  for (const std::string& line : lines) EXPECT_EQ(ParseItem(line), std::nullopt) << line;
  // Picks "file" and the "registry" line by index, so inserting a row above them changes what is
  // tested. The good line between the two must survive its refused neighbours.
  const std::vector<std::string> record = {lines[1], "folder|C:\\x\\", lines[17]};
  EXPECT_EQ(ParseRecord(record), (std::vector<InstalledItem>{{.kind = ItemKind::Folder, .path = "C:\\x\\"}}));
}

// Any path Windows allows (no bar, no control character) in any script
// survives the record.
TEST(InstallUninstallRecord, RandomPathsSurviveTheRecord) {
  // Characters of several bytes are whole pieces, so the random joins never cut one in half, and
  // the backslash piece varies the folder depth.
  const std::vector<std::string> pieces = {"a", "Z", "0",  " ", ".", "-", "_", "(",  ")", "'", "&",       "#",
                                           "%", "~", "\\", "ё", "Ж", "ы", "€", "中", "😀", "ü", "\xc2\xa0"};
  // A fixed seed makes each run try the same paths, so a failure can be repeated.
  std::mt19937 random(18);
  for (int round = 0; round < 500; ++round) {
    // Odd rounds start from a drive and even ones from a network share, the two absolute forms a
    // record may hold.
    std::string path = round % 2 ? "C:\\" : "\\\\host\\share\\";
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) path += pieces[random() % pieces.size()];
    // A shortcut's target must be absolute as well, so the path's first three characters give way
    // to "D:\": "C:\a" becomes "D:\a", and "\\host\share\a" becomes "D:\ost\share\a".
    const InstalledItem items[] = {
        {.kind = ItemKind::File, .path = path, .size = random(), .sha256 = kDigest},
        {.kind = ItemKind::Shortcut, .path = path, .target = "D:\\" + path.substr(3)},
        {.kind = ItemKind::Folder, .path = path},
    };
    for (const InstalledItem& item : items) ASSERT_EQ(ParseItem(FormatItem(item)), item) << FormatItem(item);
  }
}

TEST(InstallUninstallRecord, PathsCompareWithoutRegardToLatinCase) {
  EXPECT_TRUE(tarni::SamePath("C:\\Program Files\\Lokamir.exe", "c:\\PROGRAM FILES\\lokamir.EXE"));
  // One path is the beginning of the other, so comparing just the shared length would wrongly
  // match them.
  EXPECT_FALSE(tarni::SamePath("C:\\a\\Lokamir.exe", "C:\\a\\Lokamir.ex"));
  EXPECT_FALSE(tarni::SamePath("C:\\a\\b", "C:\\a\\c"));
  // The Cyrillic letters are identical here and just the Latin x differs in case; nothing is asked
  // about Cyrillic case.
  EXPECT_TRUE(tarni::SamePath("C:\\Дубль\\x", "C:\\Дубль\\X"));
}

TEST(InstallUninstallRecord, LaterDeploymentTakesTheEarlierOnesPlace) {
  const InstalledItem oldDll{
      .kind = ItemKind::File, .path = "C:\\S\\Tarni Ostrel\\Markolin.dll", .size = 1, .sha256 = std::string(64, '1')};
  // Same path as oldDll but for Latin case, with another size and digest, so the merge has to
  // match on path rather than on the whole item.
  const InstalledItem newDll{
      .kind = ItemKind::File, .path = "c:\\s\\tarni ostrel\\markolin.dll", .size = 2, .sha256 = std::string(64, '2')};
  const InstalledItem otherShell{
      .kind = ItemKind::File, .path = "D:\\Old\\Tarni Ostrel\\Markolin.dll", .size = 1, .sha256 = std::string(64, '1')};
  const InstalledItem folder{.kind = ItemKind::Folder, .path = "C:\\S\\Tarni Ostrel\\"};
  // Both links lie at the same path and differ in target, so the later target has to win.
  const InstalledItem oldLink{.kind = ItemKind::Shortcut, .path = "C:\\D\\TarniGPS.lnk", .target = "D:\\Old\\L.exe"};
  const InstalledItem newLink{.kind = ItemKind::Shortcut, .path = "C:\\D\\TarniGPS.lnk", .target = "C:\\S\\L.exe"};
  // A folder and a file of the same path are different items.
  const InstalledItem folderAsFile{.kind = ItemKind::Rewritten, .path = "C:\\S\\Tarni Ostrel\\"};
  // In the second row oldDll and oldLink give way to their successors, while otherShell stays
  // because its path is on another drive. In the third, a folder listed twice in the earlier
  // record comes out once.
  const struct {
    std::vector<InstalledItem> earlier, later, merged;
  } rows[] = {
      {{}, {folder, newDll}, {folder, newDll}},
      {{oldDll, otherShell, oldLink}, {folder, newDll, newLink}, {otherShell, folder, newDll, newLink}},
      {{folder, folder, oldDll}, {}, {folder, oldDll}},
      {{folder}, {folderAsFile}, {folder, folderAsFile}},
      {{newDll}, {newDll, newDll}, {newDll}},
  };
  // Order matters in this comparison: surviving earlier items come first, then the later ones in
  // their own order.
  for (const auto& row : rows) EXPECT_EQ(MergeRecords(row.earlier, row.later), row.merged);
}

}  // namespace
