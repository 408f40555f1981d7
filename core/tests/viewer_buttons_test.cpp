// The three show buttons of the viewer: the handoff file and the map shell,
// Google Earth through the KML document, Google Maps by address or page.
#include <gtest/gtest.h>

#include "tarni/formats.h"
#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

// The fake platform keys its files by full path, so these three constants have to match, character
// for character, what the presenter builds from the fixture's program and temporary folders.
const std::string kHandoffPath = "C:\\Program Files\\ДубльГИС\\Plugins\\Tarni Ostrel\\Tarni.bin";
const std::string kKmlPath = "C:\\users\\Пользователь\\Temp\\Tarni.kml";
const std::string kPagePath = "C:\\users\\Пользователь\\Temp\\Tarni.html";

// ---- Show in 2GIS ----

TEST(FindInShellTest, InstalledCityWritesTheFileNamesTheCityAndShowsThePoint) {
  // The city field is emptied first, so the name found in it afterwards can come from the
  // presenter alone. The point follows from the entered fields: 55 + 1/60 + 30.5/3600 =
  // 55.0251388..., and 82 + 55/60 + 10/3600 = 82.9194444...
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.EnterNovosibirsk();
  f.view.cityName = "";
  f.presenter.ShowIn2Gis();
  ASSERT_EQ(f.platform.files.count(kHandoffPath), 1u);
  // Two doubles of eight bytes each; the test with the exact bytes below pins their order.
  EXPECT_EQ(f.platform.files[kHandoffPath].size(), 16u);
  // The handoff file is overwritten in place, unlike the map page, for which this set has to stay
  // empty.
  EXPECT_EQ(f.platform.rewrittenInPlace, std::set<std::string>{kHandoffPath});
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  ASSERT_EQ(f.shell.shown.size(), 1u);
  EXPECT_EQ(f.shell.shown[0].city, "Новосибирск");
  EXPECT_DOUBLE_EQ(f.shell.shown[0].longitude, 82.91944444444445);
  EXPECT_DOUBLE_EQ(f.shell.shown[0].latitude, 55.02513888888889);
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(FindInShellTest, HemisphereLettersPlayNoPart) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.EnterNovosibirsk();
  f.presenter.ShowIn2Gis();
  const std::string north = f.platform.files[kHandoffPath];
  // South and west are set on the same numbers. Both the file and the point given to the shell
  // must come out as before, so this path works with unsigned degrees, whereas the Google Earth
  // and Google Maps paths put a minus sign for these letters.
  f.view.entry.latitudeLetter = "Ю";
  f.view.entry.longitudeLetter = "З";
  f.presenter.ShowIn2Gis();
  EXPECT_EQ(f.platform.files[kHandoffPath], north);
  ASSERT_EQ(f.shell.shown.size(), 2u);
  EXPECT_EQ(f.shell.shown[1].city, "Новосибирск");
  EXPECT_GT(f.shell.shown[1].latitude, 0);
}

TEST(FindInShellTest, OutsideEveryCityStillRewritesTheFileWithTheExactBytes) {
  ViewerFixture f;
  // 55°45' is 55.75 and 37°30' is 37.5, values a double holds exactly, so the file can be compared
  // byte for byte.
  f.Enter("55", "45", "00", "00", "С", "037", "30", "00", "00", "В");
  f.presenter.ShowIn2Gis();
  // Longitude comes first, then latitude, both as little-endian doubles: 37.5 is
  // 0x4042C00000000000 and 55.75 is 0x404BE00000000000. The length has to be passed, since the
  // text begins with zero bytes and a plain C string would end at the first one.
  const std::string expected("\x00\x00\x00\x00\x00\xC0\x42\x40\x00\x00\x00\x00\x00\xE0\x4B\x40", 16);
  EXPECT_EQ(f.platform.files[kHandoffPath], expected);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kOutsideCitiesText});
  EXPECT_TRUE(f.shell.shown.empty());
}

TEST(FindInShellTest, CityWithoutItsBaseGivesTheJoinedMessageAndLeavesTheCityField) {
  ViewerFixture f;
  // No city is marked as installed here, so the point is inside a known city but the shell has
  // nothing to show it with. The other city's name put into the field below shows that a failed
  // attempt does not overwrite it.
  f.EnterNovosibirsk();
  f.view.cityName = "Омск";
  f.presenter.ShowIn2Gis();
  EXPECT_EQ(f.view.messages,
            std::vector<std::string>{"Эти координаты попадают в Новосибирск, но база не установлена"});
  EXPECT_EQ(f.view.cityName, "Омск");
  EXPECT_TRUE(f.shell.shown.empty());
  // The file is written even though the map cannot be shown, just as for a point outside every
  // city.
  EXPECT_EQ(f.platform.files.count(kHandoffPath), 1u);
}

TEST(FindInShellTest, TextThatIsNotANumberWritesNothing) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.EnterNovosibirsk();
  // The whole text has to be a number: "5a" is not read as 5. The check comes before the file is
  // written, so a bad field leaves no half-done handoff.
  f.view.entry.latitude.hundredths = "5a";
  f.presenter.ShowIn2Gis();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_TRUE(f.platform.files.empty());
  EXPECT_TRUE(f.shell.shown.empty());
}

TEST(FindInShellTest, LockedHandoffFileIsReportedAndTheMapIsStillShown) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  // A write failure gives a message but does not end the handler; the shell call has to follow it.
  f.platform.lockedFiles = {kHandoffPath};
  f.EnterNovosibirsk();
  f.presenter.ShowIn2Gis();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kHandoffBusyText});
  EXPECT_EQ(f.shell.shown.size(), 1u);
}

TEST(FindInShellTest, AnUnnamedProgramFolderIsReportedAndTheMapIsStillShown) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  // With no folder the bare file name would be resolved against the current directory. The
  // presenter has to treat this as a failed write, with the same message as for a locked file.
  f.platform.exeFolder = "";
  f.EnterNovosibirsk();
  f.presenter.ShowIn2Gis();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kHandoffBusyText});
  EXPECT_TRUE(f.platform.files.empty()) << "written into the current folder";
  EXPECT_EQ(f.shell.shown.size(), 1u);
}

// ---- Show in Google Earth ----

struct EarthCase {
  // Becomes the suffix of the test's name, so it has to be unique in the list and made of letters,
  // digits or underscores.
  const char* name;
  const char* appPath;          // nullptr: value missing
  const char* installLocation;  // nullptr: value missing
  // The command lines in the order they are expected, the one from AppPath before the one from
  // InstallLocation.
  std::vector<std::string> tried;
  bool started;  // whether the last command line tried starts
  bool opened;   // whether the file type fallback was used
};

class GoogleEarthTest : public ::testing::TestWithParam<EarthCase> {};

TEST_P(GoogleEarthTest, StartsGoogleEarthFromTheRegistryOrOpensTheFile) {
  const EarthCase& c = GetParam();
  ViewerFixture f;
  // A null pointer leaves the key out of the fake registry altogether; building a string from it
  // would be undefined behaviour.
  if (c.appPath) f.platform.registry[{kAppPathKey, "AppPath"}] = c.appPath;
  if (c.installLocation) f.platform.registry[{kInstallLocationKey, "InstallLocation"}] = c.installLocation;
  // Just the last expected command line is made startable, so an earlier one has to fail before
  // the next is tried. The check for an empty list is needed because back() on an empty vector is
  // undefined.
  if (c.started && !c.tried.empty()) f.platform.startable = {c.tried.back()};
  f.presenter.ShowInGoogleEarth();
  EXPECT_EQ(f.platform.started, c.tried);
  if (c.opened)
    EXPECT_EQ(f.platform.opened, std::vector<std::string>{kKmlPath});
  else
    EXPECT_TRUE(f.platform.opened.empty());
  // The KML file is needed whichever way it is opened, so it must be there in every case, also
  // when no program was found.
  EXPECT_EQ(f.platform.files.count(kKmlPath), 1u);
  EXPECT_TRUE(f.view.messages.empty());
}

// The two values are joined differently when they lack a final separator: AppPath gets a slash,
// InstallLocation a backslash, and a separator already there is not doubled. Both program and
// document are quoted because the paths may hold spaces. A quote inside AppPath would end the
// quoted part early and turn the rest into further arguments, so such a value counts as missing
// and the file type fallback is used.
INSTANTIATE_TEST_SUITE_P(
    Registry, GoogleEarthTest,
    ::testing::Values(
        EarthCase{"AppPathWithoutSeparator",
                  "C:\\Program Files\\Google\\Google Earth Plus",
                  nullptr,
                  {"\"C:\\Program Files\\Google\\Google Earth Plus/googleearth.exe\" \"" + kKmlPath + "\""},
                  true,
                  false},
        EarthCase{"AppPathWithBackslash",
                  "C:\\GE\\",
                  "D:\\Other",
                  {"\"C:\\GE\\googleearth.exe\" \"" + kKmlPath + "\""},
                  true,
                  false},
        EarthCase{"AppPathWithSlash",
                  "C:/GE/",
                  nullptr,
                  {"\"C:/GE/googleearth.exe\" \"" + kKmlPath + "\""},
                  true,
                  false},
        EarthCase{"OnlyInstallLocation",
                  nullptr,
                  "D:\\Земля",
                  {"\"D:\\Земля\\googleearth.exe\" \"" + kKmlPath + "\""},
                  true,
                  false},
        EarthCase{"AppPathFailsThenInstallLocation",
                  "C:\\Gone",
                  "D:\\GE\\",
                  {"\"C:\\Gone/googleearth.exe\" \"" + kKmlPath + "\"",
                   "\"D:\\GE\\googleearth.exe\" \"" + kKmlPath + "\""},
                  true,
                  false},
        EarthCase{"BothFail",
                  "C:\\Gone",
                  "D:\\Gone",
                  {"\"C:\\Gone/googleearth.exe\" \"" + kKmlPath + "\"",
                   "\"D:\\Gone\\googleearth.exe\" \"" + kKmlPath + "\""},
                  false,
                  true},
        EarthCase{"Neither", nullptr, nullptr, {}, false, true},
        EarthCase{"QuoteInAppPathIsNoPath", "C:\\GE\" \"C:\\evil.kml", nullptr, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoogleEarthMessagesTest, NoHandlerForTheFileTypeGivesTheMessage) {
  ViewerFixture f;
  // The registry is empty, so opening the document by its file type is the last resort, and its
  // failure is what the user is told.
  f.platform.openSucceeds = false;
  f.presenter.ShowInGoogleEarth();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kNoGoogleEarthText});
}

TEST(GoogleEarthMessagesTest, LockedKmlStartsNothing) {
  ViewerFixture f;
  // A usable program path is set on purpose: without it nothing would be started anyway and the
  // check below would prove nothing.
  f.platform.registry[{kAppPathKey, "AppPath"}] = "C:\\GE";
  f.platform.lockedFiles = {kKmlPath};
  f.presenter.ShowInGoogleEarth();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kKmlBusyText});
  EXPECT_TRUE(f.platform.started.empty());
  EXPECT_TRUE(f.platform.opened.empty());
}

TEST(GoogleEarthMessagesTest, AnUnnamedTemporaryFolderIsReportedAndStartsNothing) {
  ViewerFixture f;
  f.platform.registry[{kAppPathKey, "AppPath"}] = "C:\\GE";
  // As with the program folder, an empty name must not lead to a file in the current directory;
  // here it also stops the launch, because there is no document to show.
  f.platform.tempFolder = "";
  f.presenter.ShowInGoogleEarth();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kKmlBusyText});
  EXPECT_TRUE(f.platform.files.empty()) << "written into the current folder";
  EXPECT_TRUE(f.platform.started.empty());
  EXPECT_TRUE(f.platform.opened.empty());
}

TEST(GoogleEarthMessagesTest, TextThatIsNotANumberWritesAndStartsNothing) {
  ViewerFixture f;
  // An empty field is an error and is not read as zero.
  f.view.entry.longitude.degrees = "";
  f.presenter.ShowInGoogleEarth();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_TRUE(f.platform.files.empty());
  EXPECT_TRUE(f.platform.started.empty());
  EXPECT_TRUE(f.platform.opened.empty());
}

TEST(GoogleEarthDocumentTest, SignedValuesWithACommaSeparatorAreWrittenWithAFullStop) {
  ViewerFixture f;
  // KML separates the coordinates with commas, so a decimal comma from the locale would split one
  // number into two.
  f.platform.decimalSeparator = ",";
  f.Enter("60", "00", "00", "00", "Ю", "037", "30", "00", "00", "З");
  f.presenter.ShowInGoogleEarth();
  // South and west become minus signs, 37°30' becomes -37.5, and a whole number is written without
  // a fraction: -60.
  EXPECT_EQ(f.platform.files[kKmlPath],
            KmlDocument(PositionTexts{Latitude<std::string_view>{"-60"}, Longitude<std::string_view>{"-37.5"}}));
}

// ---- Show in Google Maps ----

TEST(GoogleMapsTest, AddressModeOpensTheAddressAndWritesNothing) {
  ViewerFixture f;
  f.Enter("55", "45", "00", "00", "Ю", "037", "30", "00", "00", "В");
  f.presenter.ShowInGoogleMaps();
  // Latitude goes first with its sign, and trailing zeros are dropped: 55°45' south is -55.75.
  // This address is built from shorter numbers than the six-decimal ones of the copied map links.
  EXPECT_EQ(f.platform.opened, std::vector<std::string>{std::string(MapServiceAddress()) +
                                                        "/maps?&t=m&hl=ru&ll=-55.75,37.5&z=14"});
  EXPECT_TRUE(f.platform.files.empty());
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(GoogleMapsTest, PageModeWritesThePageAndOpensIt) {
  ViewerFixture f;
  f.view.pageMode = true;
  f.Enter("55", "45", "00", "00", "С", "037", "30", "00", "00", "В");
  f.presenter.ShowInGoogleMaps();
  EXPECT_EQ(f.platform.files[kPagePath],
            MapPage(MapServiceAddress(),
                    PositionTexts{Latitude<std::string_view>{"55.75"}, Longitude<std::string_view>{"37.5"}}));
  // The expected page above is built with MapPage itself, so it would follow a change there. This
  // check pins the numbers on their own, with the comma percent-encoded as %2C.
  EXPECT_NE(f.platform.files[kPagePath].find("query=55.75%2C37.5"), std::string::npos);
  EXPECT_TRUE(f.platform.rewrittenInPlace.empty());
  EXPECT_EQ(f.platform.opened, std::vector<std::string>{kPagePath});
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(GoogleMapsTest, WhatTheShellCannotOpenIsReported) {
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "page" : "address");
    ViewerFixture f;
    f.view.pageMode = page;
    f.platform.openSucceeds = false;
    f.presenter.ShowInGoogleMaps();
    // The fake records the attempt even when it fails, so one entry means that opening was tried
    // once and not repeated.
    EXPECT_EQ(f.platform.opened.size(), 1u);
    // The page is written before it is opened, so it stays behind when opening fails.
    EXPECT_EQ(f.platform.files.count(kPagePath), page ? 1u : 0u);
    EXPECT_EQ(f.view.messages, std::vector<std::string>{kNoBrowserText});
  }
}

TEST(GoogleMapsTest, AnUnnamedTemporaryFolderIsReportedInPageModeOnly) {
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "page" : "address");
    ViewerFixture f;
    f.view.pageMode = page;
    f.platform.tempFolder = "";
    f.presenter.ShowInGoogleMaps();
    EXPECT_TRUE(f.platform.files.empty()) << "written into the current folder";
    // Address mode touches no file and so has to work without a temporary folder; page mode stops
    // before opening anything.
    EXPECT_EQ(f.platform.opened.size(), page ? 0u : 1u);
    EXPECT_EQ(f.view.messages, page ? std::vector<std::string>{kPageBusyText} : std::vector<std::string>{});
  }
}

TEST(GoogleMapsTest, LockedPageOpensNothing) {
  ViewerFixture f;
  f.view.pageMode = true;
  f.platform.lockedFiles = {kPagePath};
  f.presenter.ShowInGoogleMaps();
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kPageBusyText});
  EXPECT_TRUE(f.platform.opened.empty());
}

TEST(GoogleMapsTest, TextThatIsNotANumberOpensNothing) {
  for (bool page : {false, true}) {
    ViewerFixture f;
    f.view.pageMode = page;
    // A minus sign inside the text is no number either. The fields are checked before the two
    // modes part, so both give the same message and leave nothing behind.
    f.view.entry.latitude.minutes = "0-5";
    f.presenter.ShowInGoogleMaps();
    EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
    EXPECT_TRUE(f.platform.opened.empty());
    EXPECT_TRUE(f.platform.files.empty());
  }
}

}  // namespace
}  // namespace tarni::viewer::testing
