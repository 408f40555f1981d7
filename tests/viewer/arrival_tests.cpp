// Positions that reach the real window from outside its fields: a start with
// a text or a file, a start with chatter, a second start handing its text to
// the running window, and texts and files dragged onto the window with OLE's
// drag and drop from this test's process (a real drag: DoDragDrop with the
// cursor over the viewer, which Wine carries across the processes to the
// viewer's registered drop target).
#include "drag.h"
#include "viewer_fixture.h"

namespace tarni::test {
namespace {

constexpr int kEntryFields[] = {eLatitudeDegree,  eLatitudeMinute,  eLatitudeSecond,  eLatitudeMSecond,
                                eLongitudeDegree, eLongitudeMinute, eLongitudeSecond, eLongitudeMSecond,
                                eLatVect,         eLongVect};
constexpr wchar_t kNoPositionNote[] = L"Координаты не найдены";
constexpr wchar_t kSeveralFilesNote[] = L"Перетащите один файл";
constexpr wchar_t kUnreadableNote[] = L"Файл не читается";

// 55.030214, 82.920430 (Новосибирск) and 55.790000, 49.120000 (Казань).
const std::vector<std::wstring> kCar = {L"55", L"01", L"48", L"77", L"082", L"55", L"13", L"55", L"С", L"В"};
const std::vector<std::wstring> kKazanCar = {L"55", L"47", L"24", L"00", L"049", L"07", L"12", L"00", L"С", L"В"};
const std::vector<std::wstring> kNovosibirskTexts = {L"55", L"01", L"30", L"50", L"082",
                                                     L"55", L"10", L"00", L"С", L"В"};
const std::vector<std::wstring> kInitial = {L"00", L"00", L"00", L"00", L"000", L"00", L"00", L"00", L"С", L"В"};

std::string Utf16Le(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}
std::string Utf16Be(const std::wstring& text) {
  std::string bytes = "\xFE\xFF";
  for (wchar_t c : text) bytes += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  return bytes;
}

class ArrivalTest : public ViewerTest {
 protected:
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> texts;
    for (int id : kEntryFields) texts.push_back(TextOf(id));
    return texts;
  }
  ::testing::AssertionResult ShowsFields(const std::vector<std::wstring>& expected, DWORD timeoutMs = 10000) const {
    if (ui::WaitUntil([&] { return Shown() == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
    std::string shown;
    for (const std::wstring& text : Shown()) shown += " \"" + Narrow(text) + "\"";
    return ::testing::AssertionFailure() << "the fields show" << shown;
  }
  // A pipe of this test's that nobody ever writes into: a reader of it
  // would wait for ever. Its name.
  std::wstring SilentPipe() {
    const std::wstring name = L"\\\\.\\pipe\\tarni-viewer-" + std::to_wstring(GetCurrentProcessId());
    pipe_.reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                 4096, 4096, 0, nullptr));
    EXPECT_TRUE(pipe_) << "cannot create " << Narrow(name);
    return name;
  }
  tarni::win::UniqueHandle pipe_;
  // A file of the test with these bytes.
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = Folder(L"files") + name;
    Prefill(path, bytes);
    return path;
  }
};

// --- the start

TEST_F(ArrivalTest, EachKindOfTextGivenAtTheStartFillsTheFieldsAndTheStatusFollowsTheBases) {
  struct Case {
    const char* name;
    std::wstring arguments;
    const std::vector<std::wstring>* fields;
  };
  const std::string gpx =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><gpx creator=\"GPSLogger\"><metadata><bounds "
      "minlat=\"55.0\" minlon=\"82.0\" maxlat=\"56.0\" maxlon=\"83.0\"/></metadata><trk><trkseg>"
      "<trkpt lat=\"55.030214\" lon=\"82.920430\"><ele>152</ele></trkpt><trkpt lat=\"55.1\" lon=\"83.0\"/>"
      "</trkseg></trk></gpx>";
  const std::wstring kml =
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><kml><Placemark><name>Машина</name><LineString><coordinates>"
      L"82.920430,55.030214,0 82.93,55.04,0</coordinates></LineString></Placemark></kml>";
  // In the ANSI code page; its bytes above 0x7F (° « ») are the same in
  // Windows-1251 and in the prefix's Windows-1252 (this machine has no
  // Russian locale for Wine to take 1251 from), and no UTF-8.
  const std::string ansiMessage = "Alarm \xAB" "55\xB0" "01'30.5\" N 82\xB0" "55'10\" E\xBB";
  const Case cases[] = {
      {"a message in several arguments", L"Тревога! Автомобиль: 55.030214, 82.920430. Скорость 0 км/ч", &kCar},
      {"a geo: link, percent-encoded", L"\"geo:55.030214%2C82.920430?z=17\"", &kCar},
      {"a map link", L"\"https://maps.google.com/maps?q=55.030214%2C82.920430&z=17&hl=ru\"", &kCar},
      {"an NMEA sentence", L"$GPRMC,123519,A,5501.5083,N,08255.1667,E,000.0,360.0,230394,011.3,E*71",
       &kNovosibirskTexts},
      {"seconds marks that split the arguments", L"55°01'30.5\" с.ш. 82°55'10\" в.д.", &kNovosibirskTexts},
      {"a GPX file (UTF-8 with its mark)", L"\"" + WriteFile(L"трек.gpx", gpx) + L"\"", &kCar},
      {"a KML file (UTF-16)", L"\"" + WriteFile(L"Машина.kml", Utf16Le(kml)) + L"\"", &kCar},
      {"a text file in the ANSI code page", L"\"" + WriteFile(L"sms.txt", ansiMessage) + L"\"", &kNovosibirskTexts},
  };
  UseShell({.bases = {kNovosibirsk}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseArguments(c.arguments);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(ShowsFields(*c.fields));
    EXPECT_EQ(Narrow(TextOf(eCityName)), Narrow(kNovosibirsk));
    EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
    ExpectNoMessage();
    viewer_.Kill();
  }
}

TEST_F(ArrivalTest, AStartWithChatterChangesNothingAndSaysSoInTheStatusLine) {
  UseShell({.bases = {kNovosibirsk}});
  for (const std::wstring& arguments :
       {std::wstring(L"Привет! Буду в 18:30, дом 55, кв. 82"), L"\"" + WriteFile(L"logo.png", std::string(
                                                                     "\x89PNG\r\n\x1a\n\0\0\0\rIHDR55.03,82.92", 29)) +
                                                                     L"\""}) {
    SCOPED_TRACE(Narrow(arguments));
    UseArguments(arguments);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(WaitStatus(kNoPositionNote, std::nullopt));
    EXPECT_EQ(Shown(), kInitial);
    EXPECT_EQ(Narrow(TextOf(eCityName)), Narrow(kNoCity));
    ExpectNoMessage();
    viewer_.Kill();
  }
}

TEST_F(ArrivalTest, APipeOrADeviceGivenAtTheStartIsNotReadTheWindowShowsAndSaysSo) {
  UseShell({.bases = {kNovosibirsk}});
  const std::wstring paths[] = {
      SilentPipe(),
      L"\\\\.\\NUL",
      L"\\\\?\\GLOBALROOT\\Device\\Null",
      Folder(L"files") + L"COM1.gpx",
  };
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(Narrow(path));
    UseArguments(L"\"" + path + L"\"");
    ASSERT_NO_FATAL_FAILURE(Launch());
    window_ = ui::WaitForWindow(viewer_.id(), kWindowClass, kTitle, 5000);
    ASSERT_NE(window_, nullptr) << "no window within 5 s";
    EXPECT_TRUE(WaitStatus(kUnreadableNote, std::nullopt));
    EXPECT_EQ(Shown(), kInitial);
    ExpectNoMessage();
    viewer_.Kill();
  }
}

// --- a second start

TEST_F(ArrivalTest, ASecondStartHandsItsPositionToTheRunningWindowAndEnds) {
  UseShell({.bases = {kNovosibirsk, kKazan}});
  ASSERT_NO_FATAL_FAILURE(Start());
  // Another window in front, as when the user clicks a link in a messenger.
  ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_); }));

  struct Case {
    const char* name;
    std::wstring arguments;
    const std::vector<std::wstring>* fields;
    const wchar_t* city;
  };
  const Case cases[] = {
      {"a geo: link", L"geo:55.030214,82.920430", &kCar, kNovosibirsk},
      {"a KML file", L"\"" + WriteFile(L"казань.kml", Utf16Be(L"<kml><Point><coordinates>49.12,55.79</coordinates>"
                                                              L"</Point></kml>")) + L"\"",
       &kKazanCar, kKazan},
      {"a message", L"Тревога! 55.030214, 82.920430", &kCar, kNovosibirsk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::LaunchOptions options;
    options.arguments = c.arguments;
    ui::Process second = ui::Launch(exe_, options);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.WaitForExit(15000), std::optional<DWORD>(0)) << "the second start did not end";
    EXPECT_TRUE(ShowsFields(*c.fields));
    EXPECT_EQ(Narrow(TextOf(eCityName)), Narrow(c.city));
    EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
    EXPECT_TRUE(ui::WaitUntil([&] { return GetForegroundWindow() == window_; }, 5000)) << "not in front";
    EXPECT_TRUE(viewer_.Running());
    EXPECT_EQ(ui::TopLevelWindows(second.id()).size(), 0u);
  }
  // Undo puts the fields back as after a paste.
  ASSERT_TRUE(ui::Focus(Item(eLatitudeMinute)));
  ui::PressKey('Z', ui::kControl);
  EXPECT_TRUE(ShowsFields(kKazanCar));
  ExpectNoMessage();
}

TEST_F(ArrivalTest, ASecondStartOfAnotherCopyOrWithChatterOpensAWindowOfItsOwn) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  // Another program's file under the same class name is not ours: the same
  // executable is what makes a window ours.
  const std::wstring other = Folder(L"other") + L"Lokamir.exe";
  ASSERT_TRUE(CopyFileW(exe_.c_str(), other.c_str(), FALSE));
  for (const auto& [program, arguments] : {std::pair<std::wstring, std::wstring>{other, L"geo:55.030214,82.920430"},
                                           {exe_, L"Привет, как дела?"}}) {
    SCOPED_TRACE(Narrow(program + L" " + arguments));
    ui::LaunchOptions options;
    options.arguments = arguments;
    ui::Process second = ui::Launch(program, options);
    ASSERT_TRUE(second);
    const HWND own = ui::WaitForWindow(second.id(), kWindowClass, kTitle, 30000);
    ASSERT_NE(own, nullptr) << "the second start opened no window";
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(Shown(), kInitial) << "the first window changed";
    second.Kill();
  }
}

// --- drops

class DropTest : public ArrivalTest {
 protected:
  void SetUp() override {
    ArrivalTest::SetUp();
    ole_ = SUCCEEDED(OleInitialize(nullptr));
  }
  void TearDown() override {
    if (ole_) OleUninitialize();
    ArrivalTest::TearDown();
  }
  // Drags the data onto the control as a user does: the cursor over it, the
  // drag tracked, the button let go. The drop effect the target answered.
  DWORD Drag(DataObject& data, HWND control) {
    const DWORD effect = DragOnto(control, data);
    ui::Settle(window_);
    return effect;
  }
  bool ole_ = false;
};

TEST_F(DropTest, ATextOrOneFileOfEachKindDroppedOnTheWindowFillsTheFields) {
  const std::wstring kCarText = L"Тревога! 55.030214, 82.920430";
  const std::string ansiKazan = "Kazan \xAB" "55\xB0" "47'24\" N 49\xB0" "07'12\" E\xBB";
  struct Case {
    const char* name;
    CLIPFORMAT format;
    std::string bytes;
    const std::vector<std::wstring>* fields;
  };
  const Case cases[] = {
      {"a text", CF_UNICODETEXT, Text(kCarText), &kCar},
      {"a link as ANSI text", CF_TEXT, "https://yandex.ru/maps/?pt=49.12%2C55.79&z=17", &kKazanCar},
      {".txt in UTF-8", CF_HDROP,
       FileList({WriteFile(L"sms.txt", "Машина: 55.030214, 82.920430")}), &kCar},
      {".kml in UTF-16 BE", CF_HDROP,
       FileList({WriteFile(L"place.kml", Utf16Be(L"<kml><coordinates>49.12,55.79,0</coordinates></kml>"))}),
       &kKazanCar},
      {".gpx with a UTF-8 mark", CF_HDROP,
       FileList({WriteFile(L"track.gpx", "\xEF\xBB\xBF<gpx><trkpt lat=\"55.030214\" lon=\"82.920430\"/></gpx>")}),
       &kCar},
      {".geojson", CF_HDROP,
       FileList({WriteFile(L"car.geojson", "{\"type\":\"Point\",\"coordinates\":[49.12,55.79]}")}), &kKazanCar},
      {".json", CF_HDROP,
       FileList({WriteFile(L"car.json", "{\"latitude\": 55.030214, \"longitude\": 82.920430}")}), &kCar},
      {".nmea", CF_HDROP,
       FileList({WriteFile(L"log.nmea",
                           "$GPRMC,123519,A,5547.4000,N,04907.2000,E,000.0,360.0,230394,011.3,E*7D\r\n")}),
       &kKazanCar},
      {".log in UTF-16 LE", CF_HDROP, FileList({WriteFile(L"tracker.log", Utf16Le(kCarText))}), &kCar},
      {"any other text, in the ANSI code page", CF_HDROP, FileList({WriteFile(L"заметка.dat", ansiKazan)}),
       &kKazanCar},
  };
  UseShell({.bases = {kNovosibirsk, kKazan}});
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataObject data;
    data.Add(c.format, c.bytes);
    if (c.format == CF_HDROP) data.Add(CF_UNICODETEXT, Text(L"a file's name, not its text"));
    EXPECT_EQ(Drag(data, Item(eLongitudeDegree)), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(ShowsFields(*c.fields));
    EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
  }
  ExpectNoMessage();
  // Undo puts back what the last drop replaced.
  ASSERT_TRUE(ui::Focus(Item(eLatitudeDegree)));
  ui::PressKey('Z', ui::kControl);
  EXPECT_TRUE(ShowsFields(kCar));
}

TEST_F(DropTest, SeveralFilesOrAFileWithoutAPositionChangeNothingAndSaySoInTheStatusLine) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  const std::vector<std::wstring> before = Shown();
  const std::wstring a = WriteFile(L"a.gpx", "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>");
  const std::wstring b = WriteFile(L"b.gpx", "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>");
  struct Case {
    const char* name;
    std::string list;
    const wchar_t* note;
  } cases[] = {
      {"two files", FileList({a, b}), kSeveralFilesNote},
      {"a list", FileList({WriteFile(L"list.txt", "хлеб, молоко 2,5%, 10 яиц")}), kNoPositionNote},
      {"a picture", FileList({WriteFile(L"logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR55.03,82.92", 29))}),
       kNoPositionNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataObject data;
    data.Add(CF_HDROP, c.list);
    Drag(data, Item(eCityName));
    EXPECT_TRUE(WaitStatus(c.note, std::nullopt));
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Narrow(TextOf(eCityName)), Narrow(kKazan));
  }
  ExpectNoMessage();
}

TEST_F(DropTest, APipeOrADeviceDroppedIsNotReadAndTheWindowSaysSo) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const std::wstring& path : {SilentPipe(), std::wstring(L"\\\\.\\NUL")}) {
    SCOPED_TRACE(Narrow(path));
    // Another status first, so that the note is this drop's.
    ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
    const std::vector<std::wstring> before = Shown();
    DataObject data;
    data.Add(CF_HDROP, FileList({path}));
    EXPECT_EQ(Drag(data, Item(eCityName)), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(WaitStatus(kUnreadableNote, std::nullopt));
    EXPECT_EQ(Shown(), before);
  }
  ExpectNoMessage();
}

// --- a share that stops answering

// The host path of a Windows path, as the stalled-read library compares it.
std::string UnixPath(const std::wstring& path) {
  using Fn = char*(__cdecl*)(const wchar_t*);
  auto convert = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* unix = convert(path.c_str());
  if (!unix) return {};
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Every read of one file waits for ever (faults/stalled_read.c, preloaded by
// the CTest entry viewer_stalled_read), as a read from a server that stopped
// answering does.
class StalledReadTest : public DropTest {
 protected:
  void SetUp() override {
    wchar_t control[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"TARNI_STALL", control, MAX_PATH) || control[0] != L'/')
      GTEST_SKIP() << "run through the CTest entry viewer_stalled_read, which preloads the stalled-read library";
    control_ = L"Z:" + std::wstring(control);
    for (auto& c : control_)
      if (c == L'/') c = L'\\';
    DeleteFileW(control_.c_str());
    DropTest::SetUp();
  }
  void TearDown() override {
    DropTest::TearDown();
    if (!control_.empty()) DeleteFileW(control_.c_str());
  }
  // A file with a position whose reads, in programs started from now on,
  // never return.
  std::wstring StalledFile() {
    const std::wstring path = WriteFile(L"stalled.gpx", "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>");
    Prefill(control_, UnixPath(path) + "\n");
    return path;
  }
  std::wstring control_;
};

TEST_F(StalledReadTest, AReadThatNeverReturnsLeavesTheWindowAnsweringSaysSoAndTheWindowStillCloses) {
  UseShell({.bases = {kNovosibirsk, kKazan}});
  const std::wstring stalled = StalledFile();
  UseArguments(L"\"" + stalled + L"\"");
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The window first, the file after it.
  window_ = ui::WaitForWindow(viewer_.id(), kWindowClass, kTitle, 5000);
  ASSERT_NE(window_, nullptr) << "no window within 5 s";
  EXPECT_TRUE(WaitStatus(kUnreadableNote, std::nullopt));
  EXPECT_EQ(Shown(), kInitial);
  // The window answers with the read still stuck: a position typed, and the
  // same file dropped, which again gives up.
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  const std::vector<std::wstring> typed = Shown();
  DataObject data;
  data.Add(CF_HDROP, FileList({stalled}));
  EXPECT_EQ(Drag(data, Item(eLatitudeDegree)), static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_TRUE(WaitStatus(kUnreadableNote, std::nullopt));
  EXPECT_EQ(Shown(), typed);
  ExpectNoMessage();
  // Closed while two reads are still stuck, the program ends.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer_.WaitForExit(10000), std::optional<DWORD>(0)) << "the viewer did not end";
}

}  // namespace
}  // namespace tarni::test
