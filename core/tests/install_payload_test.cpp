// The payload list: its reserve in the program, the sealing of an
// executable's bytes, which files of a medium are payload, a file's check
// and a city's package among those on the medium.
#include <gtest/gtest.h>

#include <string>

#include "tarni/installer/payload.h"
#include "tarni/sha256.h"

using namespace tarni::installer;

namespace {

// Checks the list of payload files that is sealed into the setup program and what is decided from
// it. PayloadReserve lays a list out as a block of fixed size, SealExecutable writes such a block
// over the reserve inside a program's bytes, and ReadPayloadReserve gets the list back. The later
// tests use a list to accept or refuse a file by size and digest and to pick a city's package.
// Programs and files are plain strings in memory here, and this helper derives size and SHA-256
// from the same content so that an entry agrees with itself.
PayloadFile Entry(const std::string& name, const std::string& content) {
  return {name, content.size(), tarni::Sha256Hex(content)};
}

// Tests address entries by index, 0 being the Kazan package and 2 the viewer of 9 bytes, so the
// order matters. The last entry brings in a Cyrillic name and an empty file.
const PayloadList kList = {Entry("2GISData_Kazan 2010.msi", "kazan"), Entry("data\\2GISShell-3.0.2.msi", "shell"),
                           Entry("ZERIrededez\\Lokamir.exe", "MZ viewer"), Entry("ZERIrededez\\Пусто.txt", "")};

// A program's bytes around a blank reserve, as the resource compiler lays it:
// code (which holds the header's words as a constant), the reserve, more.
std::string Program(std::size_t reserve = kPayloadReserveSize) {
  std::string program = "MZ\x90";
  // The header's words followed by a zero byte are a decoy: a search for the words alone would
  // stop here, before the real reserve.
  program += std::string(kPayloadHeaderWords) + std::string(1, '\0') + "code";
  program += *PayloadReserve(std::nullopt, reserve);
  // The length is given because the text starts with zero bytes, at which a plain conversion would
  // stop. 21 is two zeros, 18 characters and the literal's own closing zero.
  program += std::string("\0\0icons and manifest", 21);
  return program;
}

TEST(InstallPayloadList, RoundTripsThroughTheReserveAndABlankReserveHoldsNone) {
  const std::optional<std::string> sealed = PayloadReserve(kList);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->size(), kPayloadReserveSize);
  // After the header each file takes one line: digest, size, name. The name comes last, so the
  // blank in "2GISData_Kazan 2010.msi" does no harm; 5 is the length of "kazan".
  EXPECT_EQ(sealed->rfind("TarniGPS payload list 6144\n" + kList[0].sha256 + " 5 2GISData_Kazan 2010.msi\n", 0), 0u);
  EXPECT_EQ(ReadPayloadReserve(*sealed), kList);
  // An empty list is a list (a medium with nothing to check), a blank reserve none.
  EXPECT_EQ(ReadPayloadReserve(*PayloadReserve(PayloadList{})), PayloadList{});
  // nullopt asks for a blank reserve, which reads back as nullopt, while an empty list reads back
  // as an empty list. Callers can thus tell an unsealed program from a medium with nothing to
  // check.
  const std::optional<std::string> blank = PayloadReserve(std::nullopt);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->size(), kPayloadReserveSize);
  EXPECT_EQ(ReadPayloadReserve(*blank), std::nullopt);
}

TEST(InstallPayloadList, DamagedOrForeignReservesHoldNoList) {
  const std::string sealed = *PayloadReserve(kList);
  const std::size_t end = sealed.find("end\n");
  std::string noEnd = sealed;
  // Four blanks replace four characters, so the reserve keeps its size and only the missing end
  // mark can cause the refusal.
  noEnd.replace(end, 4, "    ");
  std::string badDigest = sealed;
  // The character after the first line break is the first digit of the first digest.
  badDigest[sealed.find('\n') + 1] = 'X';
  std::string badSize = sealed;
  // The first blank after the header line ends the digest, so the character behind it belongs to
  // the file's size.
  badSize[sealed.find(' ', sealed.find('\n') + 1) + 1] = 'x';
  std::string trailing = sealed;
  // The last byte lies in the filling after the list; a stray character there is refused as well.
  trailing[trailing.size() - 1] = 'z';
  std::string otherSize = sealed;
  // The reserve is as long as before but now states 6145, so the stated size no longer matches the
  // real one.
  otherSize.replace(sealed.find("6144"), 4, "6145");
  for (const std::string& reserve : {noEnd, badDigest, badSize, trailing, otherSize, sealed.substr(0, 100),
                                     std::string("TarniGPS payload list\n"), std::string()})
    EXPECT_EQ(ReadPayloadReserve(reserve), std::nullopt) << reserve.substr(0, 200);
}

TEST(InstallPayloadList, ListThatDoesNotFitOrCannotBeWrittenIsRefused) {
  PayloadList many;
  // Each line takes about 118 bytes: 64 for the digest, about 50 for the name in UTF-8, the rest
  // for size and separators. Sixty need some 7070 bytes and exceed the 6144 of the reserve; thirty
  // need about 3530 and fit.
  for (int i = 0; i < 60; ++i)
    many.push_back(Entry("2GISData_City" + std::to_string(i) + "_с_длинным_именем.msi", "x"));
  EXPECT_EQ(PayloadReserve(many), std::nullopt);
  EXPECT_TRUE(PayloadReserve(PayloadList(many.begin(), many.begin() + 30)));
  // A line break in a name would split its entry in two, since the list is read line by line.
  EXPECT_EQ(PayloadReserve(PayloadList{Entry("a\nb.msi", "x")}), std::nullopt);
  EXPECT_EQ(PayloadReserve(PayloadList{Entry("", "x")}), std::nullopt);
  // "ABC" is not a SHA-256 digest, which has 64 hexadecimal digits.
  EXPECT_EQ(PayloadReserve(PayloadList{{"a.msi", 1, "ABC"}}), std::nullopt);
}

TEST(InstallPayloadSeal, WritesTheListOverTheReserveInPlaceAndAgain) {
  const std::string blank = Program();
  std::string program = blank;
  ASSERT_EQ(SealExecutable(program, kList), std::nullopt);
  ASSERT_EQ(program.size(), blank.size());
  // The search includes the size and the line break, so it passes over the decoy in the code and
  // finds the reserve itself.
  const std::size_t at = blank.find("TarniGPS payload list 6144\n");
  EXPECT_EQ(program.substr(0, at), blank.substr(0, at)) << "the code before it changed";
  // Nothing behind the reserve may move or change, because offsets stored elsewhere in an
  // executable would no longer fit.
  EXPECT_EQ(program.substr(at + kPayloadReserveSize), blank.substr(at + kPayloadReserveSize));
  EXPECT_EQ(ReadPayloadReserve(std::string_view(program).substr(at, kPayloadReserveSize)), kList);

  // A medium sealed once more (its packages changed by the publisher).
  const PayloadList other = {Entry("ZERIrededez\\Lokamir.exe", "MZ newer viewer")};
  // A reserve that already holds a list must be found again. The new list is shorter than the old
  // one, and nothing of the old may show through.
  ASSERT_EQ(SealExecutable(program, other), std::nullopt);
  EXPECT_EQ(program.size(), blank.size());
  EXPECT_EQ(ReadPayloadReserve(std::string_view(program).substr(at, kPayloadReserveSize)), other);
}

TEST(InstallPayloadSeal, ProgramWithoutOneReserveOrTooSmallIsLeftAsItWas) {
  const std::string noReserve = "MZ" + std::string(kPayloadHeaderWords) + " 12\nnot a reserve at all";
  // With two reserves it is unclear which one the program would read, so sealing refuses instead
  // of choosing.
  const std::string two = Program() + Program();
  // 200 bytes cannot hold kList: its four digests alone take 256.
  const std::string small = Program(200);
  for (const std::string& original : {noReserve, two, small, std::string("MZ")}) {
    std::string program = original;
    // The result is an error text, so a value means refusal and nullopt success.
    EXPECT_TRUE(SealExecutable(program, kList)) << original.substr(0, 40);
    EXPECT_EQ(program, original);
  }
}

TEST(InstallPayloadNames, PayloadIsTheShellPackageTheCityPackagesAndTheSourceFolder) {
  const std::pair<const char*, bool> rows[] = {
      {"data\\2GISShell-3.0.2.msi", true},
      {"DATA\\2gisshell-3.0.2.MSI", true},
      {"2GISData_Omsk-1.msi", true},
      {"2GISData_Kazan 2010.msi", true},
      {"ZERIrededez\\Uninstall.exe", true},
      {"zeriredEDEZ\\Markolin.dll", true},
      {"ZERIrededez\\sub\\x.dll", false},
      {"ZERIrededez\\", false},
      {"Installer.exe", false},
      {"autorun.inf", false},
      {"STAND-IN.TXT", false},
      {"data\\other.msi", false},
      {"2GISData_Omsk.exe", false},
      {"sub\\2GISData_Omsk.msi", false},
  };
  // Case is ignored, but place counts: the shell's package belongs in data, city packages beside
  // the installer, and other files directly in ZERIrededez, not in a folder below it.
  for (const auto& [name, payload] : rows) EXPECT_EQ(IsPayloadName(name), payload) << name;
}

TEST(InstallPayloadCheck, AFileIsUsedOnlyWhenListedWithItsSizeAndDigest) {
  const PayloadFile& viewer = kList[2];
  EXPECT_EQ(CheckPayloadFile(&viewer, 9, tarni::Sha256Hex("MZ viewer")), PayloadVerdict::Listed);
  // The content has the same 9 bytes in length, so only the digest shows the change; in the next
  // line only the size differs.
  EXPECT_EQ(CheckPayloadFile(&viewer, 9, tarni::Sha256Hex("MZ viewe!")), PayloadVerdict::Changed);
  EXPECT_EQ(CheckPayloadFile(&viewer, 10, tarni::Sha256Hex("MZ viewer")), PayloadVerdict::Changed);
  EXPECT_EQ(CheckPayloadFile(nullptr, 9, tarni::Sha256Hex("MZ viewer")), PayloadVerdict::NotListed);
  // The pointer leads into the list itself, not to a copy, so it is good only as long as the list
  // lives.
  EXPECT_EQ(FindPayloadFile(kList, "zerirededez\\LOKAMIR.EXE"), &kList[2]);
  EXPECT_EQ(FindPayloadFile(kList, "ZERIrededez\\Markolin.dll"), nullptr);
}

TEST(InstallPayloadCities, TheListedPackageIsChosenNeverAnotherMatchingTheCity) {
  // On the medium: 2GISData_Kazan_0.msi sorts first and matches the city, but
  // only 2GISData_Kazan 2010.msi is on the list.
  EXPECT_TRUE(MatchesPackagePattern("2GISData_Kazan_0.msi", "2GISData_Kazan*.msi"));
  const PayloadFile* kazan = ListedCityPackage(kList, "2GISData_Kazan*.msi");
  ASSERT_NE(kazan, nullptr);
  EXPECT_EQ(kazan->name, "2GISData_Kazan 2010.msi");
  EXPECT_EQ(ListedCityPackage(kList, "2GISData_Omsk*.msi"), nullptr);
  // Only names beside the installer count.
  EXPECT_EQ(ListedCityPackage({Entry("ZERIrededez\\2GISData_Omsk.msi", "o")}, "2GISData_Omsk*.msi"), nullptr);
  // The first listed of several (the sealing step writes them sorted).
  const PayloadList two = {Entry("2GISData_Omsk-1.msi", "1"), Entry("2GISData_Omsk-2.msi", "2")};
  // Both entries match the pattern, so comparing addresses proves that the first was taken.
  EXPECT_EQ(ListedCityPackage(two, "2GISData_Omsk*.msi"), &two[0]);

  // The star may stand for nothing, as in 2GISData_Omsk.msi, and the text after it must end the
  // name. In x.msi.msi it has to take "x.msi"; stopping at the first .msi would leave a rest and
  // fail.
  const std::tuple<const char*, const char*, bool> patterns[] = {
      {"2GISData_Omsk.msi", "2GISData_Omsk*.msi", true},
      {"2gisdata_omsk-1.MSI", "2GISData_Omsk*.msi", true},
      {"2GISData_Omsk.msi.txt", "2GISData_Omsk*.msi", false},
      {"2GISData_Tomsk.msi", "2GISData_Omsk*.msi", false},
      {"2GISData_Om.msi", "2GISData_Omsk*.msi", false},
      {"2GISData_.msi", "2GISData_*.msi", true},
      {"x.msi.msi", "*.msi", true},
  };
  for (const auto& [name, pattern, matches] : patterns)
    EXPECT_EQ(MatchesPackagePattern(name, pattern), matches) << name << " " << pattern;
}

TEST(InstallPayloadTexts, RefusalsNameTheFileAndWhy) {
  EXPECT_EQ(PayloadRefusedMessage("D:\\ZERIrededez\\Uninstall.exe", PayloadVerdict::Changed),
            "Файл \"D:\\ZERIrededez\\Uninstall.exe\" изменён: он не совпадает с записанным на установочный диск.");
  EXPECT_EQ(PayloadRefusedMessage("D:\\ZERIrededez\\Markolin.dll", PayloadVerdict::NotListed),
            "Файл \"D:\\ZERIrededez\\Markolin.dll\" не входит в установочный диск: его нет в списке файлов диска.");
  EXPECT_EQ(PayloadRefusedMessage("2GISData_Omsk.msi", PayloadVerdict::Missing),
            "Файл \"2GISData_Omsk.msi\" не найден на установочном диске.");
  // The reason is passed in as a finished sentence: the city's message puts it last, the
  // deployment's puts it first.
  EXPECT_EQ(CityRefusedMessage("Омск", "Причина."), "База города Омск не установлена. Причина.");
  EXPECT_EQ(DeploymentRefusedMessage("Причина."), "Причина. Ничего не записано.");
}

}  // namespace
