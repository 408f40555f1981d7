// "Show in Google Earth" and "Show in Google Maps" through the real window:
// the exact command lines that reach the recorders standing in for Google
// Earth and the browser, the exact bytes of Tarni.kml and Tarni.html, and the
// messages.
#include "viewer_fixture.h"

#include <ostream>
#include <string>

namespace tarni::test {
namespace {

// Tarni.kml as the viewer must write it, built here line by line.
std::string Kml(const std::string& lon, const std::string& lat) {
  // Every line ends in CR LF and the tests compare the whole file as bytes, so a changed blank or
  // tab here fails them. The longitude comes first, as in the coordinates element, while Html and
  // Address take the latitude first. The parameters share one type, so swapped arguments would
  // still compile.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<kml xmlns=\"http://earth.google.com/kml/2.1\">\r\n"
         "<Placemark>\r\n"
         "\t<name>Координата поиска</name>\r\n"
         "\t<LookAt>\r\n"
         "\t\t<longitude>" + lon + "</longitude>\r\n"
         "\t\t<latitude>" + lat + "</latitude>\r\n"
         "\t\t<range>1000</range>\r\n"
         "\t</LookAt>\r\n"
         "\t<Style>\r\n"
         "\t\t<IconStyle>\r\n"
         "\t\t\t<scale>0.9</scale>\r\n"
         "\t\t\t<Icon>\r\n"
         "\t\t\t\t<href>root://icons/palette-4.png</href>\r\n"
         "\t\t\t\t<x>32</x>\r\n"
         "\t\t\t\t<y>128</y>\r\n"
         "\t\t\t\t<w>32</w>\r\n"
         "\t\t\t\t<h>32</h>\r\n"
         "\t\t\t</Icon>\r\n"
         "\t\t</IconStyle>\r\n"
         "\t\t<LabelStyle>\r\n"
         "\t\t\t<scale>0.9</scale>\r\n"
         "\t\t</LabelStyle>\r\n"
         "\t</Style>\r\n"
         "\t<Point>\r\n"
         "\t\t<coordinates>" + lon + "," + lat + ",0</coordinates>\r\n"
         "\t</Point>\r\n"
         "</Placemark>\r\n"
         "</kml>\r\n";
}

// Tarni.html as the viewer must write it: it takes the browser to the
// service's marker search and links to it for a browser that stays.
std::string Html(const std::string& lat, const std::string& lon) {
  // The address stands inside HTML, so its ampersand is written as an entity, and the comma
  // between the numbers is percent-encoded: 55.75 and 37.5 end it in query=55.75%2C37.5.
  const std::string address =
      std::string(TARNI_MAP_SERVICE_ADDRESS) + "/maps/search/?api=1&amp;query=" + lat + "%2C" + lon;
  return "<!DOCTYPE html>\r\n"
         "<html>\r\n"
         "<head>\r\n"
         "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\r\n"
         "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">\r\n"
         "<title>TarniGPS</title>\r\n"
         "</head>\r\n"
         "<body>\r\n"
         "<p><a href=\"" + address + "\">" + address + "</a></p>\r\n"
         "</body>\r\n"
         "</html>\r\n";
}

// The address as it appears on the browser's command line, not in HTML: plain ampersands and a
// plain comma. Latitude 60 and longitude 37.5 give /maps?&t=m&hl=ru&ll=60,37.5&z=14 after the
// service's address.
std::wstring Address(const std::wstring& lat, const std::wstring& lon) {
  const std::string service = TARNI_MAP_SERVICE_ADDRESS;
  // Widens char by char, which is right only while the service's address is plain ASCII.
  return std::wstring(service.begin(), service.end()) + L"/maps?&t=m&hl=ru&ll=" + lat + L"," + lon + L"&z=14";
}

// 55° 01′ 30.50″ south: 55 + 1/60 + 30.5/3600 = 55.02513888..., kept to 15 significant digits,
// with a minus for the south.
const char kSouthLat[] = "-55.0251388888889";
// 82° 55′ 10.00″: 82 + 55/60 + 10/3600 = 82.919444..., fours without end. The expected text
// nevertheless ends in 5 and is compared as a string, so the last digit must stay as it is.
const char kNovosibirskLon[] = "82.9194444444445";

// Files directly in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  // The pattern is appended directly, so the folder must come with its trailing separator.
  const tarni::win::UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &data));
  // A folder that is missing gives the same empty list as one without files.
  if (!find) return names;
  // FindFirstFileW has already delivered an entry, so it is handled before the next one is asked
  // for.
  do {
    // Skips subfolders, and with them the "." and ".." entries.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileW(find.get(), &data));
  // The names come in the file system's order, unsorted. The tests here expect no file or a single
  // one, so the order does not matter to them.
  return names;
}

// Shared ground of the Google tests. Copies of one recorder program play Google Earth and the
// browser, and each copy's path is the key under which its recorded command line is read back.
// PlaceEarth only puts the program on disk; a test makes it known to the viewer with
// rec::SetGoogleEarth. UseBrowser both places and registers. The tests do all this before Start.
class GoogleViewerTest : public ViewerTest {
 protected:
  // Places googleearth.exe in its own folder; returns the folder (no
  // trailing separator).
  std::wstring PlaceEarth() {
    // A Cyrillic name with a blank: the command line must quote it whole.
    const std::wstring folder = Folder(L"Гугл Земля");
    // EXPECT and not ASSERT below, because gtest's ASSERT returns without a value and cannot stand
    // in a function that returns a string.
    earth_ = rec::Place(ui::WindowsPath(TARNI_RECORDER_EXE), folder, L"googleearth.exe");
    EXPECT_FALSE(earth_.empty());
    // Cuts the one separator that Folder leaves at the end, so that each case can add its own or
    // none.
    return folder.substr(0, folder.size() - 1);
  }
  // Places the browser recorder and registers it for these names.
  void UseBrowser(const std::vector<std::wstring>& names) {
    browser_ = rec::Place(ui::WindowsPath(TARNI_RECORDER_EXE), Folder(L"browser"), L"browser-recorder.exe");
    ASSERT_FALSE(browser_.empty());
    ASSERT_TRUE(handlers_.Register(browser_, names));
  }
  // Nothing is escaped inside the quotes; a Windows path cannot contain a quote itself.
  std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }
  std::wstring KmlPath() { return tempDir_ + L"Tarni.kml"; }
  std::wstring HtmlPath() { return tempDir_ + L"Tarni.html"; }

  std::wstring earth_, browser_;
};

// Where Google Earth is looked for, and the command line that starts it.
struct EarthCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const wchar_t* appPathSuffix;          // nullptr: no AppPath
  const wchar_t* installLocationSuffix;  // nullptr: no InstallLocation
  // The AppPath then names a folder without googleearth.exe, and the viewer has to go on to
  // InstallLocation.
  bool appPathNamesAnEmptyFolder;
  const wchar_t* separator;              // between the folder and googleearth.exe
};

// gtest finds this by the argument's type and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const EarthCase& c, std::ostream* out) { *out << c.name; }

class GoogleEarthStartTest : public GoogleViewerTest, public ::testing::WithParamInterface<EarthCase> {};

TEST_P(GoogleEarthStartTest, StartsGoogleEarthWithTheQuotedKmlPath) {
  const auto& c = GetParam();
  const std::wstring folder = PlaceEarth();
  const std::wstring empty = Folder(L"empty").substr(0, Folder(L"empty").size() - 1);
  std::optional<std::wstring> appPath, installLocation;
  // An empty suffix still sets the value, to the bare folder; only nullptr leaves it out.
  if (c.appPathSuffix) appPath = (c.appPathNamesAnEmptyFolder ? empty : folder) + c.appPathSuffix;
  if (c.installLocationSuffix) installLocation = folder + c.installLocationSuffix;
  ASSERT_TRUE(rec::SetGoogleEarth(appPath, installLocation));
  // With .kml registered too, a viewer that also opened the file by its type would leave a record,
  // which is checked for below.
  UseBrowser({L".kml"});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthNovosibirsk(), kNoCity));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  const auto recorded = rec::WaitRecorded(earth_, 10000);
  ASSERT_TRUE(recorded) << "Google Earth was not started";
  // For AppPathWithSlash the registry holds the folder with "/" at its end, and the program is
  // expected as folder/googleearth.exe, the separator not doubled.
  EXPECT_EQ(*recorded, Quoted(folder + c.separator + L"googleearth.exe") + L" " + Quoted(KmlPath()));
  EXPECT_EQ(ReadFileBytes(KmlPath()), Kml(kNovosibirskLon, kSouthLat));
  EXPECT_FALSE(rec::Recorded(browser_)) << "the file type was opened as well";
  ExpectNoMessage(200);
}

// A bare AppPath is joined with "/", a bare InstallLocation with "\", and a separator already
// present is kept. This tells the sources apart: in AppPathBeforeInstallLocation both values name
// the same folder, and the "/" in the command line shows that AppPath was used. In
// AppPathWithoutTheProgram the "\" shows the fallback.
INSTANTIATE_TEST_SUITE_P(
    EachRegistryValue, GoogleEarthStartTest,
    ::testing::Values(EarthCase{"AppPathWithoutSeparator", L"", nullptr, false, L"/"},
                      EarthCase{"AppPathWithBackslash", L"\\", nullptr, false, L"\\"},
                      EarthCase{"AppPathWithSlash", L"/", nullptr, false, L"/"},
                      EarthCase{"AppPathBeforeInstallLocation", L"", L"\\", false, L"/"},
                      EarthCase{"OnlyInstallLocation", nullptr, L"", false, L"\\"},
                      EarthCase{"OnlyInstallLocationWithBackslash", nullptr, L"\\", false, L"\\"},
                      EarthCase{"AppPathWithoutTheProgram", L"", L"", true, L"\\"}),
    [](const ::testing::TestParamInfo<EarthCase>& info) { return std::string(info.param.name); });

using GoogleEarthTest = GoogleViewerTest;

TEST_F(GoogleEarthTest, WithoutGoogleEarthTheFileTypeOpensTheKml) {
  UseFolders(L"app", L"временные файлы");
  UseBrowser({L".kml"});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  // The old file is 10 bytes longer than the new one: its latitude has one character more in two
  // places, and "trailing" adds 8. A viewer that overwrote it without cutting it to length would
  // leave a tail and fail the byte comparison.
  ASSERT_NO_FATAL_FAILURE(Prefill(KmlPath(), Kml("123.456789012345", "-12.3456789012345") + "trailing"));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  const auto recorded = rec::WaitRecorded(browser_, 10000);
  ASSERT_TRUE(recorded) << "the .kml file type was not opened";
  EXPECT_EQ(*recorded, Quoted(browser_) + L" " + Quoted(KmlPath()));
  EXPECT_EQ(ReadFileBytes(KmlPath()), Kml(kNovosibirskLon, "55.0251388888889"));
  ExpectNoMessage(200);
}

TEST_F(GoogleEarthTest, WithNothingToOpenTheKmlTheUserIsTold) {
  // AppPath names a folder without the program; nothing handles .kml.
  const std::wstring empty = Folder(L"empty");
  ASSERT_TRUE(rec::SetGoogleEarth(empty, std::nullopt));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  const auto box = TakeMessage();
  EXPECT_EQ(box.text, L"У вас не установлена программа GoogleEarth");
  // The file is complete on disk even though nothing could open it.
  EXPECT_EQ(ReadFileBytes(KmlPath()), Kml(kNovosibirskLon, "55.0251388888889"));
  ExpectNoMessage(200);
}

// A temporary-files folder that the system cannot name (TMP longer than a
// path may be) is a failure: nothing lands in the current folder instead.
TEST_F(GoogleEarthTest, WithoutATemporaryFolderNothingIsWrittenOrStarted) {
  // Google Earth and every file type are made ready, so that only the missing temporary folder can
  // keep them from starting.
  ASSERT_TRUE(rec::SetGoogleEarth(PlaceEarth(), std::nullopt));
  UseBrowser({L"http", L"https", L".kml", L".html"});
  // 300 characters exceed MAX_PATH (260) whatever the length of root_.
  const std::wstring tooLong = root_ + std::wstring(300, L'x');
  // Windows looks at TMP first and then at TEMP, so both are spoilt. They are set before Start
  // because a process gets its environment when it is created.
  AddEnvironment(L"TMP", tooLong);
  AddEnvironment(L"TEMP", tooLong);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  EXPECT_EQ(TakeMessage().text, L"Файл Tarni.kml используется");
  ASSERT_TRUE(ui::SetChecked(Item(cbLabelIs), true));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  EXPECT_EQ(TakeMessage().text, L"Файл Tarni.html используется");
  ExpectNoMessage(200);
  EXPECT_EQ(FilesIn(root_), std::vector<std::wstring>{}) << "written into the current folder";
  EXPECT_EQ(FilesIn(appDir_), std::vector<std::wstring>{L"Lokamir.exe"});
  EXPECT_FALSE(rec::Recorded(earth_));
  EXPECT_FALSE(rec::Recorded(browser_));
}

TEST_F(GoogleEarthTest, ALockedKmlIsReportedAndNothingIsStarted) {
  ASSERT_TRUE(rec::SetGoogleEarth(PlaceEarth(), std::nullopt));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  // Held until the message has been taken, so the viewer meets the locked file whenever it tries
  // to write; released before the checks.
  auto lock = LockFile(KmlPath());
  ASSERT_TRUE(lock);
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  const auto box = TakeMessage();
  lock.reset();
  EXPECT_EQ(box.text, L"Файл Tarni.kml используется");
  // Waits a little instead of looking once, so that a start shortly after the message is caught
  // too.
  EXPECT_FALSE(rec::WaitRecorded(earth_, 300)) << "Google Earth was started without its file";
}

// A user whose locale writes decimals with a comma still gets full stops.
class CommaLocaleTest : public GoogleViewerTest {
 protected:
  void SetUp() override {
    GoogleViewerTest::SetUp();
    tarni::win::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    wchar_t value[16] = {};
    // One character is held back, so the text stays zero-terminated even if the stored data has no
    // terminator.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegQueryValueExW(key.get(), L"sDecimal", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
        ERROR_SUCCESS)
      savedDecimal_ = value;
    // Wine reads this value when a process starts (checked with
    // GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL) in a new process).
    const wchar_t comma[] = L",";
    // Must happen before Start, since the viewer sees the value only as its process starts. The
    // size includes the terminating zero, as REG_SZ data should.
    RegSetValueExW(key.get(), L"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(comma), sizeof(comma));
  }
  void TearDown() override {
    tarni::win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, KEY_WRITE, key.put()) ==
        ERROR_SUCCESS) {
      // An empty savedDecimal_ means the user had no such value, so it is deleted rather than
      // written back empty.
      if (savedDecimal_) {
        RegSetValueExW(key.get(), L"sDecimal", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(savedDecimal_->c_str()),
                       static_cast<DWORD>((savedDecimal_->size() + 1) * sizeof(wchar_t)));
      } else {
        RegDeleteValueW(key.get(), L"sDecimal");
      }
    }
    GoogleViewerTest::TearDown();
  }
  std::optional<std::wstring> savedDecimal_;
};

TEST_F(CommaLocaleTest, NumbersAreWrittenWithAFullStop) {
  ASSERT_TRUE(rec::SetGoogleEarth(PlaceEarth(), std::nullopt));
  UseBrowser({L"http", L"https"});
  ASSERT_NO_FATAL_FAILURE(Start());
  // 37° 30′ is 37.5, the number that would show a decimal comma: "37,5" in the coordinates element
  // would read as two numbers. 60 is a whole number and is written without any decimals.
  const Position sixty{{L"60", L"00", L"00", L"00"}, {L"037", L"30", L"00", L"00"}};
  ASSERT_NO_FATAL_FAILURE(EnterPosition(sixty, kNoCity));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  ASSERT_TRUE(rec::WaitRecorded(earth_, 10000));
  EXPECT_EQ(ReadFileBytes(KmlPath()), Kml("37.5", "60"));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  const auto recorded = rec::WaitRecorded(browser_, 10000);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(*recorded, Quoted(browser_) + L" " + Quoted(Address(L"60", L"37.5")));
}

using GoogleMapsTest = GoogleViewerTest;

TEST_F(GoogleMapsTest, AddressModeOpensTheExactAddressAndWritesNothing) {
  struct AddressCase {
    Position position;
    const wchar_t* lat;
    const wchar_t* lon;
  };
  Position southWest = kOutsidePoint;
  southWest.south = true;
  southWest.west = true;
  // The last case is one hundredth of a second: 0.01/3600 = 2.777...E-6, expected in exponent form
  // with 15 significant digits, and a zero longitude as a bare "0".
  const AddressCase cases[] = {
      {kOutsidePoint, L"55.75", L"37.5"},
      {southWest, L"-55.75", L"-37.5"},
      {{{L"00", L"00", L"00", L"01"}, {L"000", L"00", L"00", L"00"}}, L"2.77777777777778E-6", L"0"},
  };
  // .html is registered as well, so a page opened instead of the address would be recorded and
  // fail the comparison.
  UseBrowser({L"http", L"https", L".html"});
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.lat));
    // Without this the wait below could return the record of the case before.
    rec::Forget(browser_);
    ASSERT_NO_FATAL_FAILURE(EnterPosition(c.position, kNoCity));
    ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
    const auto recorded = rec::WaitRecorded(browser_, 10000);
    ASSERT_TRUE(recorded) << "the browser was not started";
    EXPECT_EQ(*recorded, Quoted(browser_) + L" " + Quoted(Address(c.lat, c.lon)));
  }
  EXPECT_EQ(FilesIn(tempDir_), std::vector<std::wstring>{}) << "address mode wrote a file";
  ExpectNoMessage(200);
}

TEST_F(GoogleMapsTest, PageModeWritesTheExactPageAndOpensIt) {
  UseFolders(L"app", L"временные файлы");
  UseBrowser({L"http", L"https", L".html"});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthNovosibirsk(), kNoCity));
  // The check box switches the map button from the address to the page.
  ASSERT_TRUE(ui::SetChecked(Item(cbLabelIs), true));
  // Old and new numbers are equally long here, so "trailing" alone makes the old file longer; it
  // must be gone afterwards.
  ASSERT_NO_FATAL_FAILURE(Prefill(HtmlPath(), Html("-12.3456789012345", "123.456789012345") + "trailing"));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  const auto recorded = rec::WaitRecorded(browser_, 10000);
  ASSERT_TRUE(recorded) << "the page was not opened";
  EXPECT_EQ(*recorded, Quoted(browser_) + L" " + Quoted(HtmlPath()));
  EXPECT_EQ(ReadFileBytes(HtmlPath()), Html(kSouthLat, kNovosibirskLon));
  ExpectNoMessage(200);
}

// A browser that the shell cannot start (its registration names a program
// that is gone) and a page type with no program at all: the user is told.
TEST_F(GoogleMapsTest, AnAddressOrPageTheShellCannotOpenIsReported) {
  UseBrowser({L"http", L"https"});
  // The registration stays while its program is gone: the shell finds a handler but cannot start
  // it.
  ASSERT_TRUE(DeleteFileW(browser_.c_str()));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kOutsidePoint, kNoCity));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  EXPECT_EQ(TakeMessage().text, L"Не удалось открыть карту в браузере");
  ExpectNoMessage(200);
  // Page mode: the fixture leaves .html without a program.
  ASSERT_TRUE(ui::SetChecked(Item(cbLabelIs), true));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  EXPECT_EQ(TakeMessage().text, L"Не удалось открыть карту в браузере");
  // The page was written before the opening failed, and it stays.
  EXPECT_EQ(ReadFileBytes(HtmlPath()), Html("55.75", "37.5"));
  ExpectNoMessage(200);
}

TEST_F(GoogleMapsTest, ALockedPageIsReportedAndNothingIsOpened) {
  UseBrowser({L"http", L"https", L".html"});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(ui::SetChecked(Item(cbLabelIs), true));
  auto lock = LockFile(HtmlPath());
  ASSERT_TRUE(lock);
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  const auto box = TakeMessage();
  lock.reset();
  EXPECT_EQ(box.text, L"Файл Tarni.html используется");
  // The .html type has a working program here, so only the locked file can explain that nothing is
  // recorded.
  EXPECT_FALSE(rec::WaitRecorded(browser_, 300)) << "the browser was started without the page";
}

}  // namespace
}  // namespace tarni::test
