// Positions from outside the fields: the command line, the hand-over of a
// second start, the text of a dropped or opened file.
#include "tarni/viewer/arrival.h"

#include <algorithm>

namespace tarni::viewer {

namespace {

bool IsArgumentBlank(char c) { return c == ' ' || c == '\t'; }

// Where the program's name ends (just past it).
std::size_t ProgramNameEnd(std::string_view line) {
  // No backslash escapes a quote in the program's name. A quote that is never closed takes the
  // whole line.
  if (!line.empty() && line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    return close == std::string_view::npos ? line.size() : close + 1;
  }
  std::size_t end = 0;
  while (end < line.size() && !IsArgumentBlank(line[end])) ++end;
  return end;
}

std::string ProgramName(std::string_view line) {
  const std::size_t end = ProgramNameEnd(line);
  // Drops both quotes: for "a b" in quotes, end is 5 and three characters are taken from index 1.
  // A lone quote has end 1, where end - 2 would wrap around.
  if (!line.empty() && line.front() == '"') return std::string(line.substr(1, end > 1 ? end - 2 : 0));
  return std::string(line.substr(0, end));
}

// "C:name" does not count, as it depends on the drive's current folder. After two backslashes at
// least one more character is needed.
bool IsFullPath(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

// Does not check c: surrogates and values above 0x10FFFF must be kept out by the caller. U+0416
// takes the two-byte branch and gives D0 96.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at i, 0 when there is none;
// `cut` when it is the start of a well-formed one that the end cuts off.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t i, bool& cut) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // These bounds hold for the second byte only. They shut out overlong forms (after E0 and F0),
  // surrogates (after ED) and values above U+10FFFF (after F4). Leads C0 and C1 could only begin
  // overlong forms and are refused outright.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Reached only when the bytes that are there have passed: E2 82 at the end is cut, while E2 41
    // is malformed and leaves cut alone.
    if (i + k >= bytes.size()) {
      cut = true;
      return 0;
    }
    const unsigned char next = b(i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    bool cut = false;
    const std::size_t length = Utf8Sequence(bytes, i, cut);
    if (cut) return true;  // the read ended inside a character
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// No text: a zero byte, or more than one byte in eight a control character
// that no text file holds.
bool LooksBinary(std::string_view bytes) {
  std::size_t controls = 0;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return true;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) ++controls;
  }
  // Exactly one in eight still passes as text, and so does empty input: 1 * 8 > 8 and 0 > 0 are
  // both false.
  return controls * 8 > bytes.size();
}

std::u16string Units(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // An odd last byte is dropped. The bytes 16 04 give 0x0416 in little-endian order.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
  }
  return units;
}

// Windows-1251's upper half, from 0x80.
constexpr char16_t kCp1251High[128] = {
    0x0402,
    0x0403,
    0x201A,
    0x0453,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x20AC,
    0x2030,
    0x0409,
    0x2039,
    0x040A,
    0x040C,
    0x040B,
    0x040F,
    0x0452,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0xFFFD,
    0x2122,
    0x0459,
    0x203A,
    0x045A,
    0x045C,
    0x045B,
    0x045F,
    0x00A0,
    0x040E,
    0x045E,
    0x0408,
    0x00A4,
    0x0490,
    0x00A6,
    0x00A7,
    0x0401,
    0x00A9,
    0x0404,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x0407,
    0x00B0,
    0x00B1,
    0x0406,
    0x0456,
    0x0491,
    0x00B5,
    0x00B6,
    0x00B7,
    0x0451,
    0x2116,
    0x0454,
    0x00BB,
    0x0458,
    0x0405,
    0x0455,
    0x0457,
    // 0xC0..0xFF: А..я
    0x0410,
    0x0411,
    0x0412,
    0x0413,
    0x0414,
    0x0415,
    0x0416,
    0x0417,
    0x0418,
    0x0419,
    0x041A,
    0x041B,
    0x041C,
    0x041D,
    0x041E,
    0x041F,
    0x0420,
    0x0421,
    0x0422,
    0x0423,
    0x0424,
    0x0425,
    0x0426,
    0x0427,
    0x0428,
    0x0429,
    0x042A,
    0x042B,
    0x042C,
    0x042D,
    0x042E,
    0x042F,
    0x0430,
    0x0431,
    0x0432,
    0x0433,
    0x0434,
    0x0435,
    0x0436,
    0x0437,
    0x0438,
    0x0439,
    0x043A,
    0x043B,
    0x043C,
    0x043D,
    0x043E,
    0x043F,
    0x0440,
    0x0441,
    0x0442,
    0x0443,
    0x0444,
    0x0445,
    0x0446,
    0x0447,
    0x0448,
    0x0449,
    0x044A,
    0x044B,
    0x044C,
    0x044D,
    0x044E,
    0x044F,
};

// ASCII only and free of the locale, so the bytes of UTF-8 characters stay as they are and must
// match exactly.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameNoCase(text.substr(0, start.size()), start);
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:\" at the start.
bool IsDriveRoot(std::string_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// A name Windows opens as a device in whatever folder it stands: the part
// before its first dot (or a colon), trailing blanks dropped.
bool IsDeviceName(std::string_view name) {
  // "NUL.txt" and "NUL :x" both come down to "NUL". A name with neither dot nor colon is taken
  // whole, because find_first_of then gives npos.
  std::string_view base = name.substr(0, name.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (SameNoCase(base, device)) return true;
  // "COM1" is a device; "COM" alone, "COM10" and "COMMON" are not, since exactly one digit must
  // follow.
  if (base.size() < 4 || !(StartsNoCase(base, "COM") || StartsNoCase(base, "LPT"))) return false;
  const std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  // Superscript one, two and three in UTF-8.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// Server and share at the start of `path` ("server\share\…"): what follows
// them, or nothing when there are not both or the share is one of the
// server's pipes or mailslots.
std::optional<std::string_view> AfterShare(std::string_view path) {
  // "srv\docs\a.txt" gives "a.txt"; "srv\docs" without a closing backslash gives nothing, as it
  // names no file.
  const std::size_t serverEnd = path.find('\\');
  if (serverEnd == 0 || serverEnd == std::string_view::npos) return std::nullopt;
  const std::string_view server = path.substr(0, serverEnd);
  // A server of "." or "?" is really the start of a Windows device path, not a machine on the
  // network.
  if (server == "." || server == "?") return std::nullopt;
  const std::string_view rest = path.substr(serverEnd + 1);
  const std::size_t shareEnd = rest.find('\\');
  if (shareEnd == 0 || shareEnd == std::string_view::npos) return std::nullopt;
  const std::string_view share = rest.substr(0, shareEnd);
  for (const char* named : {"PIPE", "MAILSLOT", "IPC$"})
    if (SameNoCase(share, named)) return std::nullopt;
  return rest.substr(shareEnd + 1);
}

}  // namespace

// Judges the text alone and never touches the disk. Slashes are turned in a copy first, as the
// helpers look for backslashes only.
bool IsDiskFilePath(std::string_view given) {
  std::string path(given);
  for (char& c : path) {
    // Without the cast, bytes of non-ASCII characters would be negative where char is signed, and
    // such paths would be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '/') c = '\\';
  }
  const std::string_view whole = path;
  // The folders and the name below the drive or the share.
  std::optional<std::string_view> below;
  if (IsDriveRoot(whole)) {
    below = whole.substr(3);
  } else if (StartsNoCase(whole, "\\\\?\\")) {
    // This form must be tried before the plain "\\" branch, which would match it as well. What
    // follows must be a drive root or "UNC\" with server and share; otherwise below stays empty
    // and the path is refused.
    const std::string_view longForm = whole.substr(4);
    if (IsDriveRoot(longForm))
      below = longForm.substr(3);
    else if (StartsNoCase(longForm, "UNC\\"))
      below = AfterShare(longForm.substr(4));
  } else if (StartsNoCase(whole, "\\\\")) {
    below = AfterShare(whole.substr(2));
  }
  if (!below || below->empty()) return false;
  for (std::size_t start = 0; start <= below->size();) {
    // min turns npos into the end, so the last name is checked too; start then passes the size and
    // the loop ends. Folders are checked like the file name: "C:\NUL\a.txt" is refused.
    const std::size_t end = std::min(below->find('\\', start), below->size());
    if (IsDeviceName(below->substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  if (line.empty()) return arguments;
  // The program's name follows its own rule, without backslash escapes, so it is read apart from
  // the loop below.
  arguments.push_back(ProgramName(line));
  std::size_t i = ProgramNameEnd(line);
  for (;;) {
    while (i < line.size() && IsArgumentBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (!quoted && IsArgumentBlank(c)) break;
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          // Before a quote, each pair of backslashes stands for one. Three and a quote give one
          // backslash and a literal quote; two and a quote give one backslash, and the quote opens
          // or closes. Elsewhere backslashes are literal, so C:\dir needs no doubling.
          argument.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            argument.push_back('"');
            ++i;
          }
          // An even count leaves the quote to the code below.
        } else {
          argument.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // The quoted part stays open after a doubled quote, so blanks behind it still belong to
        // the argument.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument.push_back('"');  // "" within quotes
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument.push_back(c);
      ++i;
    }
    // An empty pair of quotes yields an empty argument, kept here and skipped by JoinArguments. A
    // quote left open runs to the end of the line.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// The raw text after the program's name, with the quotes and backslashes that SplitCommandLine
// consumes.
std::string CommandLineTail(std::string_view line) {
  std::size_t i = ProgramNameEnd(line);
  while (i < line.size() && IsArgumentBlank(line[i])) ++i;
  return std::string(line.substr(i));
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  // Starts at 1 to leave out the program's name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i].empty()) continue;
    if (!text.empty()) text.push_back(' ');
    text += arguments[i];
  }
  return text;
}

StartInput ReadStartInput(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLine(commandLine);
  StartInput input;
  const std::string joined = JoinArguments(arguments);
  if (joined.empty()) return input;
  // Only a single argument can be a file. A path with blanks and no quotes splits into several
  // arguments and is read as text.
  if (arguments.size() == 2 && IsFullPath(arguments[1])) {
    input.kind = StartInput::Kind::File;
    input.path = arguments[1];
    return input;
  }
  input.kind = StartInput::Kind::Text;
  input.texts.push_back(joined);
  std::string tail = CommandLineTail(commandLine);
  // Splitting eats quotes, which may be marks of seconds: 55°45'21" loses its last character in
  // joined but keeps it in the tail. The tail is added only where it differs, so that the same
  // text isn't searched twice.
  if (tail != joined) input.texts.push_back(std::move(tail));
  return input;
}

std::optional<EntryTexts> FindPositionIn(const std::vector<std::string>& texts) {
  // The order of the texts is their priority: for ReadStartInput the joined arguments come before
  // the raw tail.
  for (const std::string& text : texts)
    if (auto position = FindPosition(text)) return position;
  return std::nullopt;
}

bool ShouldHandOver(bool textHasPosition, const RunningViewer& running) {
  return textHasPosition && running.found && running.sameProgram && running.sameUser;
}

bool IsHandOver(std::uintptr_t tag, std::size_t bytes) {
  // The size arrives in bytes and the limit is in two-byte units, hence the halving. An odd size
  // cannot be whole units; the limit itself is still accepted.
  return tag == kHandOverTag && bytes % 2 == 0 && bytes / 2 <= kHandOverUnits;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() + units.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra ++i steps over the second half.
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner becomes one replacement character, and the unit after it
      // is still read on its own.
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Byte 0xC6 is entry 70 of the table, 0x0416. Every byte has an entry, so this cannot fail;
    // 0x98 gives the replacement character.
    AppendUtf8(out, c < 0x80 ? c : kCp1251High[c - 0x80]);
  }
  return out;
}

FileText DecodeFileText(std::string_view bytes, AnsiDecoder ansi) {
  // substr shortens itself to what is there, so input shorter than a mark just compares unequal.
  // An empty file thus passes every test down to UTF-8 and gives empty text.
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return {FileEncoding::Utf8Bom, std::string(bytes.substr(3))};
  if (starts("\xFF\xFE")) return {FileEncoding::Utf16Le, Utf16ToUtf8(Units(bytes.substr(2), false))};
  if (starts("\xFE\xFF")) return {FileEncoding::Utf16Be, Utf16ToUtf8(Units(bytes.substr(2), true))};
  // The order matters. UTF-16 holds zero bytes for plain Latin text, so its marks must be looked
  // for before this test. The UTF-8 check has to precede the ANSI fallback, which takes whatever
  // is left without a check.
  if (LooksBinary(bytes)) return {FileEncoding::Binary, {}};
  if (IsWellFormedUtf8(bytes)) return {FileEncoding::Utf8, std::string(bytes)};
  return {FileEncoding::Ansi, ansi(bytes)};
}

}  // namespace tarni::viewer
