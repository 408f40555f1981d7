// Positions that reach the viewer from outside its fields: the command line
// split and joined as Windows does, the hand-over decision and its checks,
// the text of files in every encoding they come in, real tracks and route
// links giving their first point, and the presenter filling the fields or
// saying in the status line that nothing was found.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "position_fields.h"
#include "tarni/viewer/arrival.h"
#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

using tarni::testing::Fields;
using Args = std::vector<std::string>;

// The fields in one line: degrees, minutes, seconds and hundredths of a second, then the
// hemisphere as a Cyrillic letter, with the longitude's degrees padded to three digits.
// 55°01'30.5" gives 55 01 30 50, and 82°55'10" gives 082 55 10 00.
constexpr const char* kNovosibirsk = "55 01 30 50 С 082 55 10 00 В";
// 55.030214, 82.920430 as the fields show it.
constexpr const char* kCar = "55 01 48 77 С 082 55 13 55 В";

// --- command line

TEST(CommandLineTest, SplitsAsWindowsDoes) {
  // Each row pairs a raw line with the exact arguments, the program's name first. In the row with
  // a run of backslashes, three before a quote become one backslash and a literal quote, two
  // before a closing quote become one, and the one in d\e stays because no quote follows it.
  struct Row {
    const char* line;
    Args arguments;
  } rows[] = {
      {"Lokamir.exe", {"Lokamir.exe"}},
      {"\"C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\Lokamir.exe\" 55.025138 82.919444",
       {"C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\Lokamir.exe", "55.025138", "82.919444"}},
      {"Lokamir.exe   \t \"55.025138, 82.919444\"  ", {"Lokamir.exe", "55.025138, 82.919444"}},
      {"Lokamir.exe \"\"", {"Lokamir.exe", ""}},
      // Backslashes before a quote: halved, an odd one makes the quote literal.
      {"Lokamir.exe a\\\\\\\"b \"c\\\\\" d\\e", {"Lokamir.exe", "a\\\"b", "c\\", "d\\e"}},
      {"Lokamir.exe \"a \"\"quoted\"\" word\"", {"Lokamir.exe", "a \"quoted\" word"}},
      // A quote in the middle of an argument opens quoting there.
      {"Lokamir.exe 55°01'30.5\" N 82°55'10\" E", {"Lokamir.exe", "55°01'30.5 N 82°55'10", "E"}},
      {"Lokamir.exe Широта:\u00a055,025138 Долгота: 82,919444",
       {"Lokamir.exe", "Широта:\u00a055,025138", "Долгота:", "82,919444"}},
      {"Lokamir.exe geo:55.025138%2C82.919444?z=17", {"Lokamir.exe", "geo:55.025138%2C82.919444?z=17"}},
      // The program's name takes no escapes.
      {"\"C:\\a\\\\\" x", {"C:\\a\\\\", "x"}},
      {"", {}},
  };
  for (const Row& row : rows) {
    // The trace names the line in a failure, since the compared lists alone would not show which
    // row they came from.
    SCOPED_TRACE(row.line);
    EXPECT_EQ(SplitCommandLine(row.line), row.arguments);
  }
}

// Quotes an argument as Windows programs do so that the split gives it back.
std::string Quote(const std::string& argument) {
  std::string out = "\"";
  // Backslashes are held back and counted, because how many to write depends on the character that
  // ends the run.
  std::size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Before a quote a run of n backslashes becomes 2n+1: the pairs read back as n and the odd one
    // makes the quote literal. One backslash and a quote are thus written as three backslashes and
    // a quote. Before any other character the run stays as it is.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out.push_back(c);
  }
  // A run at the end stands before the closing quote, so it is doubled. Written singly, an
  // argument ending in one backslash would turn the closing quote into a literal one and swallow
  // the arguments after it.
  out.append(slashes * 2, '\\');
  return out + "\"";
}

TEST(CommandLineTest, AnyArgumentsQuotedAsProgramsQuoteThemSplitBackWhole) {
  // The seed is fixed and the numbers are reduced with % rather than a library distribution, so
  // each run builds the same lines and a failure can be repeated.
  std::mt19937 random(24);
  // Letters of more than one byte are whole pieces, so a random argument is never cut inside a
  // character. Blanks, quotes and backslashes are what the quoting has to protect, and the double
  // backslash makes longer runs more frequent.
  const std::vector<std::string> pieces = {"a", "Я", " ", "\t", "\\", "\"", "°", "'", "5", ",", "%2C", "ё", "\\\\"};
  for (int round = 0; round < 2000; ++round) {
    Args arguments = {"Lokamir.exe"};
    std::string line = "Lokamir.exe";
    // One to four arguments follow the program's name.
    const int count = 1 + static_cast<int>(random() % 4);
    for (int a = 0; a < count; ++a) {
      std::string argument;
      // Zero to seven pieces. Zero leaves an empty argument, which is quoted as "" and has to come
      // back as an empty string rather than vanish.
      for (int k = static_cast<int>(random() % 8); k > 0; --k) argument += pieces[random() % pieces.size()];
      arguments.push_back(argument);
      line += " " + Quote(argument);
    }
    // ASSERT ends the test at the first line that fails, and the line is printed so that it can be
    // copied into a row of the table above.
    ASSERT_EQ(SplitCommandLine(line), arguments) << line;
  }
}

TEST(CommandLineTest, StartInputJoinsArgumentsAndKeepsTheTailForQuotesThatWereMarks) {
  // In the row with 55°01'30.5" с.ш. unquoted, the split takes both marks of seconds as quoting
  // and drops them, leaving 55°01'30.5 с.ш. 82°55'10 as one argument. The expected fields still
  // have the full seconds. In the first row the doubled quotes survive the split by themselves.
  struct Row {
    const char* line;
    const char* fields;  // what the start shows, or "none"
  } rows[] = {
      {"Lokamir.exe \"Тревога! Автомобиль: 55°01'30.5\"\" с.ш., 82°55'10\"\" в.д.\"", kNovosibirsk},
      {"Lokamir.exe Тревога! Автомобиль: 55.030214, 82.920430. Скорость 0 км/ч", kCar},
      {"Lokamir.exe 55°01'30.5\" с.ш. 82°55'10\" в.д.", kNovosibirsk},
      {"Lokamir.exe N5501.5083 E08255.1667", kNovosibirsk},
      {"Lokamir.exe \"geo:55.030214%2C82.920430?z=17\"", kCar},
      {"Lokamir.exe geo:55.030214,82.920430;u=35", kCar},
      {"\"C:\\Program Files\\Lokamir.exe\" https://maps.google.com/maps?q=55.030214%2C82.920430&z=17", kCar},
      {"Lokamir.exe $GPRMC,123519,A,5501.5083,N,08255.1667,E,000.0,360.0,230394,011.3,E*71", kNovosibirsk},
      {"Lokamir.exe Привет, как дела? Встретимся в 18:30 у дома 55", "none"},
      {"Lokamir.exe", "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const StartInput input = ReadStartInput(row.line);
    // Holds for the rows without a position too: a start that shows nothing is still not taken for
    // a file.
    EXPECT_NE(input.kind, StartInput::Kind::File);
    // The start gives a list of texts, not one, and the position may come from whichever of them
    // has it. Where none does, the result reads "none".
    EXPECT_EQ(Fields(FindPositionIn(input.texts)), row.fields);
  }
  EXPECT_EQ(ReadStartInput("Lokamir.exe").kind, StartInput::Kind::None);
  // An empty argument counts as no argument, so a shortcut that passes "" starts the viewer
  // without a note.
  EXPECT_EQ(ReadStartInput("Lokamir.exe \"\" ").kind, StartInput::Kind::None);
}

TEST(CommandLineTest, OneFullPathIsAFileToOpen) {
  // The quotes keep the blank in the file's name, so the path arrives as a single argument. The
  // path is compared as UTF-8 with its Cyrillic folders unchanged.
  const StartInput gpx = ReadStartInput("\"C:\\P\\Lokamir.exe\" \"C:\\Users\\Оля\\Загрузки\\трек 17.05.gpx\"");
  EXPECT_EQ(gpx.kind, StartInput::Kind::File);
  EXPECT_EQ(gpx.path, "C:\\Users\\Оля\\Загрузки\\трек 17.05.gpx");
  // A share's path is as full as one with a drive letter.
  EXPECT_EQ(ReadStartInput("Lokamir.exe \\\\server\\share\\car.kml").kind, StartInput::Kind::File);
  // Relative names and texts that merely start like a path are texts.
  EXPECT_EQ(ReadStartInput("Lokamir.exe car.kml").kind, StartInput::Kind::Text);
  // The path here is absolute; the second argument alone makes the line a text.
  EXPECT_EQ(ReadStartInput("Lokamir.exe C:\\a.gpx 55.03,82.92").kind, StartInput::Kind::Text);
}

// --- which files are read

TEST(DiskFilePathTest, OnlyDiskAndSharePathsAreReadNeverDevicesPipesOrTheDeviceNamespace) {
  struct Row {
    const char* path;
    bool read;
  } rows[] = {
      {"C:\\Users\\Оля\\Загрузки\\трек 17.05.gpx", true},
      {"c:/users/ola/car.kml", true},
      {"D:\\", false},  // a drive's root is no file
      {"\\\\server\\share\\car.kml", true},
      {"//server/share/tracks/car.kml", true},
      {"\\\\?\\C:\\Users\\Оля\\car.gpx", true},
      {"\\\\?\\UNC\\server\\share\\car.gpx", true},
      {"C:\\Logs\\console.log", true},  // a device's name inside a longer name is a name
      {"C:\\Logs\\COM10.txt", true},
      {"C:\\Logs\\CONTACTS.TXT", true},
      // The device namespace, pipes and devices.
      {"\\\\.\\pipe\\tarni", false},
      {"//./pipe/tarni", false},
      {"\\\\.\\PIPE\\Tarni", false},
      {"\\\\.\\COM1", false},
      {"\\\\.\\C:", false},
      {"\\\\.\\C:\\Users\\car.kml", false},
      {"\\\\.\\PhysicalDrive0", false},
      {"\\\\?\\GLOBALROOT\\Device\\NamedPipe\\tarni", false},
      {"\\\\?\\globalroot\\Device\\HarddiskVolume1\\car.kml", false},
      {"//?/GLOBALROOT/Device/Null", false},
      {"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\car.kml", false},
      {"\\??\\C:\\car.kml", false},
      {"\\\\server\\pipe\\tarni", false},
      {"\\\\?\\UNC\\server\\PIPE\\tarni", false},
      {"\\\\server\\mailslot\\tarni", false},
      {"\\\\server\\IPC$\\tarni", false},
      {"\\\\server", false},
      {"\\\\server\\share", false},
      // Names that are devices in every folder, in any case, with an
      // extension, with trailing blanks.
      {"CON", false},
      {"NUL", false},
      {"COM1", false},
      {"LPT1", false},
      {"C:\\Users\\Оля\\nul", false},
      {"C:\\Users\\Оля\\Con.gpx", false},
      {"C:\\Users\\Оля\\com1.kml", false},
      {"C:/Users/Оля/lpt9", false},
      {"C:\\Users\\Оля\\AUX .txt", false},
      {"C:\\Users\\Оля\\CONOUT$", false},
      {"C:\\Users\\Оля\\COM\xC2\xB9", false},
      {"\\\\server\\share\\PRN", false},
      {"\\\\?\\C:\\NUL", false},
      {"C:\\NUL\\car.kml", false},
      // Relative paths and names with control characters.
      {"car.kml", false},
      {"C:car.kml", false},
      {"\\Users\\car.kml", false},
      {"C:\\car\x01.kml", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsDiskFilePath(row.path), row.read) << row.path;
}

// --- hand-over

TEST(HandOverTest, OnlyAPositionGoesOnlyToAWindowThatIsOurs) {
  struct Row {
    bool position;
    // The three flags stand in the order found, sameProgram, sameUser. A hand-over needs all three
    // together with a position; each refused row clears the position, one ownership flag, or all
    // three flags.
    RunningViewer running;
    bool handOver;
  } rows[] = {
      {true, {true, true, true}, true},
      {false, {true, true, true}, false},    // chatter: a window of its own with the note
      {true, {false, false, false}, false},  // nobody runs
      {true, {true, false, true}, false},    // a window of the class, another program's
      {true, {true, true, false}, false},    // the viewer of another user
  };
  // A failure prints the four inputs as digits: 1101 is a position for a window that was found, is
  // not our program and belongs to our user.
  for (const Row& row : rows)
    EXPECT_EQ(ShouldHandOver(row.position, row.running), row.handOver)
        << row.position << row.running.found << row.running.sameProgram << row.running.sameUser;
}

TEST(HandOverTest, TheWindowTakesOnlyOurTagWholeUnitsAndNoMoreThanThePasteLimit) {
  // The second argument is a size in bytes. An empty text is accepted as a hand-over; whether it
  // holds a position is decided later.
  EXPECT_TRUE(IsHandOver(kHandOverTag, 0));
  // The limit is counted in UTF-16 units of two bytes, hence the factor of 2. The limit itself is
  // still accepted, and the next line, one unit more, is not.
  EXPECT_TRUE(IsHandOver(kHandOverTag, 2 * kHandOverUnits));
  EXPECT_FALSE(IsHandOver(kHandOverTag, 2 * kHandOverUnits + 2));
  // Seven bytes are three units and a half, which cannot be UTF-16 text.
  EXPECT_FALSE(IsHandOver(kHandOverTag, 7));
  // The size is fine here and in the next line, so only the tag can be the cause of the refusal.
  EXPECT_FALSE(IsHandOver(kHandOverTag + 1, 2));
  EXPECT_FALSE(IsHandOver(0, 2));
  EXPECT_TRUE(HandOverTaken(kHandOverTaken));
  EXPECT_FALSE(HandOverTaken(0));
  EXPECT_FALSE(HandOverTaken(1));  // a window that merely says it handled WM_COPYDATA
}

// --- file texts

std::string Utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
  // The mark is FE FF for big-endian and FF FE for little-endian. Without it the bytes carry no
  // sign of their order.
  std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char16_t u : text) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    // The braces build a string of exactly two characters, so zero bytes are kept. The digit 5,
    // U+0035, becomes 35 00 in little-endian and 00 35 in big-endian.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// One message in several encodings has to come out as the same UTF-8. The Windows-1251 literal is
// broken after \xB0 because a hex escape takes every hex digit that follows, and the 0 of 01'
// would become part of it.
TEST(FileTextTest, DecodesEachEncodingAFileComesIn) {
  const std::string message = "Автомобиль: 55°01'30.5\" с.ш., 82°55'10\" в.д.";
  const std::u16string message16 = u"Автомобиль: 55°01'30.5\" с.ш., 82°55'10\" в.д.";
  // The same message in Windows-1251.
  const std::string cp1251 =
      "\xC0\xE2\xF2\xEE\xEC\xEE\xE1\xE8\xEB\xFC: 55\xB0"
      "01'30.5\" \xF1.\xF8., 82\xB0"
      "55'10\" \xE2.\xE4.";
  struct Row {
    const char* name;
    // A std::string, not a char pointer, because UTF-16 and the picture's header contain zero
    // bytes. The header is built with its length of 16, as the constructor without a length would
    // stop at the first zero.
    std::string bytes;
    FileEncoding encoding;
    // For Binary this is empty. A lone surrogate becomes a single U+FFFD, the bytes EF BF BD, and
    // the text goes on after it. A letter cut at the end neither changes the encoding to Ansi nor
    // loses its first byte.
    std::string text;
  } rows[] = {
      {"UTF-8", message, FileEncoding::Utf8, message},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + message, FileEncoding::Utf8Bom, message},
      {"UTF-16 LE", Utf16(message16, false), FileEncoding::Utf16Le, message},
      {"UTF-16 BE", Utf16(message16, true), FileEncoding::Utf16Be, message},
      {"Windows-1251", cp1251, FileEncoding::Ansi, message},
      {"UTF-16 without a mark", Utf16(message16, false, false), FileEncoding::Binary, ""},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), FileEncoding::Binary, ""},
      {"control characters", std::string(20, '\x01') + "55.03, 82.92", FileEncoding::Binary, ""},
      {"a lone surrogate", Utf16(u"55.03\xD800, 82.92", false), FileEncoding::Utf16Le, "55.03\xEF\xBF\xBD, 82.92"},
      {"UTF-8 cut inside a letter by the read", message + "\xD0", FileEncoding::Utf8, message + "\xD0"},
      {"empty", "", FileEncoding::Utf8, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The conversion for bytes that are neither UTF-8 nor marked UTF-16 is passed in, so the
    // result does not depend on the code page of the machine that runs the test.
    const FileText text = DecodeFileText(row.bytes, Cp1251ToUtf8);
    EXPECT_EQ(text.encoding, row.encoding);
    EXPECT_EQ(text.text, row.text);
  }
  // The Windows-1251 bytes go the whole way to the fields: the degree sign and the letters of the
  // hemispheres must survive the decoding for the position to be read.
  EXPECT_EQ(Fields(FindPosition(DecodeFileText(cp1251, Cp1251ToUtf8).text)), kNovosibirsk);
}

TEST(FileTextTest, AFileOverTheLimitIsReadToTheLimitAndANumberItCutsIsNotRead) {
  // The position just inside the limit, in each encoding, is found; one that
  // the limit cuts is not read as a shorter number.
  const std::string filler(kPositionSearchBytes - 30, ' ');
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
    const auto bytes = [&](const std::string& text) {
      // Copies each char into a unit of its own, which is right only for ASCII; the texts passed
      // in below are ASCII.
      std::u16string units(text.begin(), text.end());
      std::string all = utf16 ? Utf16(units, false) : text;
      // Stands for a reader that hands over no more than the first kFileReadBytes bytes. In UTF-16
      // the mark is counted among them, and a shorter text comes back whole.
      return all.substr(0, kFileReadBytes);
    };
    // The filler ends 30 characters before the search limit and the position takes 20, so it ends
    // 10 before the limit with a blank after it.
    EXPECT_EQ(Fields(FindPosition(DecodeFileText(bytes(filler + "55.030214, 82.920430 " + filler), Cp1251ToUtf8).text)),
              kCar);
    // Twelve blanks more start the position 18 characters before the search limit. The latitude
    // and ", " take 11, which leaves 7 for the longitude: 82.9204 of a far longer number. Reading
    // that would show a place the file never named, so the answer has to be nothing.
    const std::string cut = filler + "            55.030214, 82.920430" + std::string(100, '7');
    EXPECT_EQ(Fields(FindPosition(DecodeFileText(bytes(cut), Cp1251ToUtf8).text)), "none");
  }
}

TEST(FileTextTest, RandomBytesDecodeToWellFormedTextOrNone) {
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    // Lengths from 0 to 63, so the empty input and single bytes come up as well.
    std::string bytes(random() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    // Every third round is given the little-endian mark. Random bytes begin with it once in 65536
    // times, so 3000 rounds would hardly reach the UTF-16 branch otherwise. Odd lengths stay,
    // which leaves half a unit at the end.
    if (round % 3 == 0 && bytes.size() >= 2) bytes[0] = '\xFF', bytes[1] = '\xFE';
    const FileText text = DecodeFileText(bytes, Cp1251ToUtf8);
    // Binary comes with no text at all, so a caller that forgets to look at the encoding still
    // finds no position in it.
    if (text.encoding == FileEncoding::Binary) {
      EXPECT_TRUE(text.text.empty());
      continue;
    }
    // What the reader gets is well-formed UTF-8 (or the bytes as given,
    // which the reader reads with U+FFFD for anything malformed).
    FindPosition(text.text);
  }
}

// Tracks and places as trackers' and maps' sites export them: the first
// point of the track is the position.
TEST(FileTextTest, TracksAndPlacesGiveTheirFirstPoint) {
  // GPX names its coordinates, while KML and GeoJSON put the longitude first, so
  // 82.920430,55.030214 has to give the same fields as the GPX rows. Later points and the corners
  // in bounds must not be taken. In the NMEA row 5501.81284 is 55° and 1.81284', and 0.81284' is
  // 48.77", which gives 55 01 48 77.
  struct Row {
    const char* name;
    const char* text;
    const char* fields;
  } rows[] = {
      {"GPX of a tracker's site, bounds before the track",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"GPSLogger\" "
       "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<metadata><time>2024-05-17T09:41:12Z</time>"
       "<bounds minlat=\"55.030000\" minlon=\"82.910000\" maxlat=\"55.040000\" maxlon=\"82.930000\"/></metadata>\n"
       "<trk><name>17.05.2024</name><trkseg>\n<trkpt lat=\"55.030214\" lon=\"82.920430\"><ele>152.0</ele>"
       "<time>2024-05-17T09:41:12Z</time><speed>0.0</speed></trkpt>\n"
       "<trkpt lat=\"55.031000\" lon=\"82.921000\"><ele>151.0</ele></trkpt>\n</trkseg></trk></gpx>",
       kCar},
      {"GPX with lon before lat (OsmAnd)",
       "<gpx creator=\"OsmAnd\"><trk><trkseg><trkpt lon=\"82.920430\" lat=\"55.030214\"><ele>152</ele></trkpt>"
       "</trkseg></trk></gpx>",
       kCar},
      {"GPX route of a navigator",
       "<gpx><rte><name>Домой</name><rtept lat=\"55.030214\" lon=\"82.920430\"><name>Старт</name></rtept>"
       "<rtept lat=\"55.1\" lon=\"83.0\"/></rte></gpx>",
       kCar},
      {"KML track exported by Google Earth",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
       "<name>Поездка</name><Placemark><LineString><tessellate>1</tessellate><coordinates>\n"
       "\t\t82.92043,55.030214,0 82.93,55.04,0 82.94,55.05,0\n</coordinates></LineString></Placemark></Document></kml>",
       kCar},
      {"KML gx:Track of a phone's history",
       "<kml xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Placemark><gx:Track><when>2024-05-17T09:41:12Z</when>"
       "<gx:coord>82.920430 55.030214 152</gx:coord><gx:coord>82.93 55.04 150</gx:coord></gx:Track></Placemark></kml>",
       kCar},
      {"GeoJSON line",
       "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"name\":\"Трек\"},"
       "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[82.920430,55.030214],[82.93,55.04]]}}]}",
       kCar},
      {"NMEA log of a logger, a sentence without a fix first",
       "$GPGGA,094110.00,,,,,0,00,99.99,,,,,,*6B\r\n"
       "$GPRMC,094112.00,A,5501.81284,N,08255.22580,E,0.012,,170524,,,A*78\r\n"
       "$GPRMC,094113.00,A,5502.00000,N,08256.00000,E,0.012,,170524,,,A*73\r\n",
       "55 01 48 77 С 082 55 13 55 В"},
      {"a GPX without any point", "<gpx><metadata><name>пусто</name></metadata></gpx>", "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Fields(FindPosition(DecodeFileText(row.text, Cp1251ToUtf8).text)), row.fields);
  }
}

// Route links of the services other than Yandex give their start.
TEST(RouteLinkTest, RoutesOfEachServiceGiveTheirFirstPoint) {
  // In the links %2C is a comma, %3B a semicolon and %7C a bar. The 2GIS links put the longitude
  // first, the others the latitude. The centre of the map, as in #map=14/55.0350/82.9250 or
  // @55.035,82.925, must not win over the start of the route. In the last row the destination is
  // in range, yet a start of 95.03 still gives nothing.
  struct Row {
    const char* link;
    const char* fields;
  } rows[] = {
      {"https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=55.030214%2C82.920430%3B55.040000%2C"
       "82.930000#map=14/55.0350/82.9250",
       kCar},
      {"https://www.openstreetmap.org/directions?route=55.030214,82.920430;55.04,82.93", kCar},
      {"https://www.google.com/maps/dir/55.030214,82.920430/55.04,82.93/@55.035,82.925,14z/data=!4m2!4m1!3e0", kCar},
      {"https://maps.google.com/maps?saddr=55.030214,82.920430&daddr=55.04,82.93", kCar},
      {"https://2gis.ru/novosibirsk/directions/points/82.920430%2C55.030214%3B70000001007012345%7C82.93%2C55.04%3B"
       "141265769823654",
       kCar},
      {"https://2gis.ru/novosibirsk/directions/points/%7C82.920430%2C55.030214%3B141265769823654", kCar},
      // A route whose start is no position gives its destination.
      {"https://maps.google.com/maps?saddr=My+Location&daddr=55.030214,82.920430", kCar},
      // Out of range: nothing, never the numbers in another order.
      {"https://www.openstreetmap.org/directions?route=95.03%2C82.92%3B55.04%2C82.93", "none"},
  };
  for (const Row& row : rows) EXPECT_EQ(Fields(FindPosition(row.link)), row.fields) << row.link;
}

// --- the presenter

EntryTexts CarEntry() { return *FindPosition("55.030214, 82.920430"); }

TEST(OpenTextTest, APositionFillsTheFieldsAsAPasteAndUndoPutsThemBack) {
  ViewerFixture f;
  // The city the position lies in. With its base installed, the status becomes kInstalledText in
  // blue.
  f.shell.installed = {"Новосибирск"};
  const EntryTexts before = f.view.entry;
  EXPECT_TRUE(f.presenter.OpenText({"geo:55.030214,82.920430?z=17"}));
  EXPECT_EQ(f.view.entry, CarEntry());
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
  EXPECT_TRUE(f.view.messages.empty());
  EXPECT_TRUE(f.presenter.CanUndo());
  // The field passed here does not limit the undo: the whole entry comes back, and the city's name
  // with it.
  EXPECT_TRUE(f.presenter.Undo(Field::LatitudeDegree));
  EXPECT_EQ(f.view.entry, before);
  EXPECT_EQ(f.view.cityName, kNoCityText);
}

TEST(OpenTextTest, BeforeTheBasesArriveTheStatusWaitsAndFollowsThem) {
  ViewerFixture f;
  // Has to be set before the text is opened, as the presenter then cannot tell whether the city is
  // installed, although the fake already lists it.
  f.shell.basesKnown = false;
  f.shell.installed = {"Новосибирск"};
  // The first text has no position and the second is used, so one without a position does not end
  // the search.
  EXPECT_TRUE(f.presenter.OpenText({"Lokamir chatter", "55.030214, 82.920430"}));
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  EXPECT_EQ(f.view.statusCaption, kCheckingText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
  // The flag comes before the call, because BasesArrived makes the presenter work out the status
  // again from what the shell knows by then.
  f.shell.basesKnown = true;
  f.presenter.BasesArrived();
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
}

TEST(OpenTextTest, ChatterChangesNothingAndSaysSoInTheStatusLineNeverInABox) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  // Gives the chatter something to spoil: filled fields, a city and an undo step. Without them the
  // checks below would hold for a viewer that had just been cleared.
  ASSERT_TRUE(f.presenter.PasteText(Field::LatitudeDegree, "55.030214, 82.920430"));
  const EntryTexts shown = f.view.entry;
  // The writes are counted because writing the same name again would not show in a comparison of
  // the text.
  const int cityWrites = f.view.cityNameWrites;
  // The message has numbers, and even 55 and 82, the degrees of the position shown, but they form
  // no position.
  EXPECT_FALSE(f.presenter.OpenText({"Привет! Буду в 18:30, дом 55, кв. 82"}));
  EXPECT_EQ(f.view.entry, shown);
  EXPECT_EQ(f.view.cityNameWrites, cityWrites);
  EXPECT_EQ(f.view.statusCaption, kNoPositionNote);
  EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
  EXPECT_TRUE(f.view.messages.empty());
  // The paste before is still the one undone.
  EXPECT_TRUE(f.presenter.CanUndo());
}

TEST(OpenTextTest, DroppedFilesOneIsReadSeveralOrUnreadableOrBinaryChangeNothing) {
  struct Row {
    const char* name;
    // The number of files dropped, then the content of the one that was read. The content is
    // missing when there were several files or the one could not be read.
    DroppedFiles files;
    bool filled;
    const char* note;
  } rows[] = {
      {"one GPX", {1, "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>"}, true, ""},
      {"one UTF-16 text", {1, Utf16(u"55.030214, 82.920430", false)}, true, ""},
      {"two files", {2, std::nullopt}, false, kSeveralFilesNote},
      {"unreadable", {1, std::nullopt}, false, kUnreadableFileNote},
      {"a picture", {1, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR55.03,82.92", 29)}, false, kNoPositionNote},
      {"a text without a position", {1, "Список покупок: хлеб, молоко 2,5%"}, false, kNoPositionNote},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ViewerFixture f;
    EXPECT_EQ(f.presenter.OpenFiles(row.files, Cp1251ToUtf8), row.filled);
    EXPECT_EQ(f.view.entry, row.filled ? CarEntry() : EntryTexts::Initial());
    // The note is compared only where nothing was filled; after a position the status tells about
    // the city instead, so those rows leave the note empty.
    if (!row.filled) {
      EXPECT_EQ(f.view.statusCaption, row.note);
      EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
    }
    EXPECT_TRUE(f.view.messages.empty());
  }
}

TEST(OpenTextTest, WhileBusyNothingIsTakenSoAHandOverOpensAWindowOfItsOwn) {
  ViewerFixture f;
  // With the bases unknown, ShowIn2Gis cannot finish at once, and this keeps the presenter busy
  // for the rest of the test.
  f.shell.basesKnown = false;
  f.view.entry = CarEntry();
  f.presenter.ShowIn2Gis();  // waits for the bases
  ASSERT_TRUE(f.presenter.Busy());
  // Taken after ShowIn2Gis, so whatever that call wrote to the status is not counted against the
  // calls below.
  const int statusWrites = f.view.statusWrites;
  // A valid position, so the refusal can only come from being busy. The false result is what tells
  // the caller that the text was not taken.
  EXPECT_FALSE(f.presenter.OpenText({"55.025138, 82.919444"}));
  // Outside the busy state two files would put kSeveralFilesNote in the status; here even the note
  // is withheld.
  EXPECT_FALSE(f.presenter.OpenFiles({2, std::nullopt}, Cp1251ToUtf8));
  EXPECT_EQ(f.presenter.OpenFile(1, "C:\\car.gpx", true), std::nullopt);
  EXPECT_EQ(f.view.entry, CarEntry());
  EXPECT_EQ(f.view.statusWrites, statusWrites);
}

TEST(OpenFileTest, APathThatNamesNoDiskFileOrSeveralFilesAreNeverReadAndSaySo) {
  struct Row {
    const char* name;
    std::size_t count;
    const char* path;
    const char* note;
  } rows[] = {
      {"a pipe", 1, "\\\\.\\pipe\\tarni", kUnreadableFileNote},
      {"a device", 1, "C:\\Users\\Оля\\COM1.gpx", kUnreadableFileNote},
      {"the device tree", 1, "\\\\?\\GLOBALROOT\\Device\\Null", kUnreadableFileNote},
      {"two files", 2, "C:\\a.gpx", kSeveralFilesNote},
  };
  // A refused path gets the same note from the command line as from a drop. The two differ only
  // later, when a path that passed turns out to name nothing.
  for (const bool atStart : {true, false})
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (atStart ? " at the start" : " dropped"));
      ViewerFixture f;
      // No value means there is no read to start, so the caller never touches the path.
      EXPECT_EQ(f.presenter.OpenFile(row.count, row.path, atStart), std::nullopt);
      EXPECT_FALSE(f.presenter.ReadingFile());
      EXPECT_EQ(f.view.entry, EntryTexts::Initial());
      EXPECT_EQ(f.view.statusCaption, row.note);
      EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
      EXPECT_TRUE(f.view.messages.empty());
    }
}

TEST(OpenFileTest, ADiskFileIsReadOffTheWindowAndItsContentFillsTheFieldsOrSaysWhyNot) {
  struct Row {
    const char* name;
    bool atStart;
    // The flag says whether the path named a file, and the content is missing if it could not be
    // read. The flag matters together with atStart: {false, nothing} gives kUnreadableFileNote for
    // a drop but kNoPositionNote at the start.
    FileContent content;
    bool filled;
    const char* note;
  } rows[] = {
      {"a track", false, {true, "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>"}, true, ""},
      {"a track at the start", true, {true, "<trkpt lat=\"55.030214\" lon=\"82.920430\"/>"}, true, ""},
      {"not opened or refused as opened", false, {true, std::nullopt}, false, kUnreadableFileNote},
      {"a picture", false, {true, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR55.03,82.92", 29)}, false, kNoPositionNote},
      // A dropped folder cannot be read; a start's path that names nothing
      // is the text it is.
      {"a dropped folder", false, {false, std::nullopt}, false, kUnreadableFileNote},
      {"a start's path to nothing", true, {false, std::nullopt}, false, kNoPositionNote},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ViewerFixture f;
    f.shell.installed = {"Новосибирск"};
    // The value returned identifies this read and has to be given back to FileArrived or
    // FileReadTimedOut.
    const auto read = f.presenter.OpenFile(1, "\\\\server\\share\\car.gpx", row.atStart);
    ASSERT_TRUE(read);
    EXPECT_TRUE(f.presenter.ReadingFile());
    // Nothing changes before the content comes.
    EXPECT_EQ(f.view.entry, EntryTexts::Initial());
    // Waiting for the file is not announced, so a slow share leaves the window as it was until the
    // content or the timeout comes.
    EXPECT_EQ(f.view.statusWrites, 0);
    EXPECT_EQ(f.presenter.FileArrived(*read, row.content, Cp1251ToUtf8), row.filled);
    EXPECT_FALSE(f.presenter.ReadingFile());
    EXPECT_EQ(f.view.entry, row.filled ? CarEntry() : EntryTexts::Initial());
    EXPECT_EQ(f.view.statusCaption, row.filled ? kInstalledText : row.note);
    EXPECT_TRUE(f.view.messages.empty());
    if (row.filled) {
      // The file's one undo step, as after a paste.
      EXPECT_TRUE(f.presenter.Undo(Field::LatitudeDegree));
      EXPECT_EQ(f.view.entry, EntryTexts::Initial());
    }
  }
}

TEST(OpenFileTest, AReadThatTakesTooLongSaysSoAndWhatItBringsLaterChangesNothing) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  const auto read = f.presenter.OpenFile(1, "\\\\slow\\share\\car.gpx", false);
  ASSERT_TRUE(read);
  // The timeout ends the read for the presenter, and the identifier is worthless from here on.
  f.presenter.FileReadTimedOut(*read);
  EXPECT_FALSE(f.presenter.ReadingFile());
  EXPECT_EQ(f.view.statusCaption, kUnreadableFileNote);
  EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
  // The late content holds a good position, so it is refused only because its read has ended.
  // Taken, it would overwrite fields the user may have filled since.
  EXPECT_FALSE(f.presenter.FileArrived(*read, {true, "55.030214, 82.920430"}, Cp1251ToUtf8));
  EXPECT_EQ(f.view.entry, EntryTexts::Initial());
  EXPECT_EQ(f.view.statusCaption, kUnreadableFileNote);
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(OpenFileTest, WhatArrivesDuringAReadReplacesIt) {
  const std::optional<EntryTexts> kazanFound = FindPosition("55.790000, 49.120000");
  ASSERT_TRUE(kazanFound);
  const EntryTexts kazan = *kazanFound;
  // Each arrival while a read of the car's file is awaited.
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to a plain function pointer and get the row's
    // own fixture as an argument.
    void (*arrive)(ViewerFixture&);
    std::optional<EntryTexts> shown;  // nothing: the fields as before
  } rows[] = {
      {"a text", [](ViewerFixture& f) { f.presenter.OpenText({"55.790000, 49.120000"}); }, kazan},
      {"chatter", [](ViewerFixture& f) { f.presenter.OpenText({"Привет"}); }, std::nullopt},
      {"a paste", [](ViewerFixture& f) { f.presenter.PasteText(Field::LatitudeDegree, "55.790000, 49.120000"); },
       kazan},
      {"a refused file", [](ViewerFixture& f) { f.presenter.OpenFile(1, "\\\\.\\pipe\\x", false); }, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ViewerFixture f;
    const auto read = f.presenter.OpenFile(1, "C:\\car.gpx", false);
    ASSERT_TRUE(read);
    // Each of these ends the awaited read, even the chatter and the refused file, which fill
    // nothing: the newest arrival counts, not the newest position.
    row.arrive(f);
    EXPECT_FALSE(f.presenter.ReadingFile());
    EXPECT_FALSE(f.presenter.FileArrived(*read, {true, "55.030214, 82.920430"}, Cp1251ToUtf8));
    // Never the car's position, which would mean that the old read had still been taken.
    EXPECT_EQ(f.view.entry, row.shown.value_or(EntryTexts::Initial()));
  }
  // A second file replaces the first: only its content is taken.
  ViewerFixture f;
  const auto first = f.presenter.OpenFile(1, "C:\\car.gpx", false);
  const auto second = f.presenter.OpenFile(1, "C:\\kazan.gpx", false);
  ASSERT_TRUE(first && second);
  // Distinct identifiers are what lets the presenter tell a late result of the first read from the
  // second.
  EXPECT_NE(*first, *second);
  // A timeout of the replaced read must not end the one that took its place.
  f.presenter.FileReadTimedOut(*first);
  EXPECT_TRUE(f.presenter.ReadingFile());
  EXPECT_FALSE(f.presenter.FileArrived(*first, {true, "55.030214, 82.920430"}, Cp1251ToUtf8));
  EXPECT_TRUE(f.presenter.FileArrived(*second, {true, "55.790000, 49.120000"}, Cp1251ToUtf8));
  EXPECT_EQ(f.view.entry, kazan);
}

}  // namespace
}  // namespace tarni::viewer::testing
