// Positions that reach the viewer from outside its fields: the command line
// (a shortcut, another program, "Open with", a clicked geo: link), a second
// start handing its text to the running window, and a text or a file dropped
// on the window. Every one of them is read as a paste is: the same reader,
// the same limit, the same "right or silent" rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarni/coordinates.h"
#include "tarni/position_text.h"

namespace tarni::viewer {

// --- the command line

// The arguments of a Windows command line (UTF-8), split by the rules that
// CommandLineToArgvW and the C run time follow: blanks part arguments
// outside double quotes; 2n backslashes before a quote give n backslashes
// and the quote opens or closes quoting, 2n+1 give n and a literal quote;
// other backslashes stand for themselves; "" inside quotes is one quote.
// The first argument, the program's name, is read as Windows reads it: up to
// the next blank, or between quotes with no escapes.
std::vector<std::string> SplitCommandLine(std::string_view line);

// What stands after the program's name, as typed (leading blanks dropped).
std::string CommandLineTail(std::string_view line);

// The arguments after the program's name joined with one blank: a message
// given unquoted in several arguments reads as one text again.
std::string JoinArguments(const std::vector<std::string>& arguments);

// What a start was given.
struct StartInput {
  enum class Kind { None, Text, File } kind = Kind::None;
  // Text: the arguments joined, then the tail as typed (the reader tries
  // them in this order: a seconds mark " splits arguments and is gone from
  // the joined text, but stands in the tail).
  std::vector<std::string> texts{};
  // File: the one argument, a full path ("C:\…" or "\\server\…"): what
  // "Open with" and a double click on an associated file give.
  std::string path{};
};
StartInput ReadStartInput(std::string_view commandLine);

// The position of the first text that holds one, in order.
std::optional<EntryTexts> FindPositionIn(const std::vector<std::string>& texts);

// --- the hand-over from a second start to the running window

// The WM_COPYDATA tag of a hand-over, and what the window answers when it
// has taken the text.
inline constexpr std::uintptr_t kHandOverTag = 0x54724731;   // "TrG1"
inline constexpr std::intptr_t kHandOverTaken = 0x4C6B4D31;  // "LkM1"
// A hand-over carries UTF-16 text of at most this many units, the paste's
// limit.
inline constexpr std::size_t kHandOverUnits = kPositionSearchBytes;

// What a second start found of a running viewer.
struct RunningViewer {
  bool found = false;        // a top-level window of the viewer's class
  bool sameProgram = false;  // its process runs the same executable as this one
  bool sameUser = false;     // and as the same user
};

// Whether a start hands its text over rather than opening a window of its
// own: only a text with a position, only to a window that is ours.
bool ShouldHandOver(bool textHasPosition, const RunningViewer& running);

// Whether a WM_COPYDATA is a hand-over the window takes: our tag, whole
// UTF-16 units, no more than the limit (a longer one was not cut by a
// viewer).
bool IsHandOver(std::uintptr_t tag, std::size_t bytes);

// Whether the window's answer says that it took the text; any other answer
// (a window that did not understand, a busy one, a time-out) means the
// start opens a window of its own.
inline bool HandOverTaken(std::intptr_t answer) { return answer == kHandOverTaken; }

// --- texts of files

// How much of a file is read: the paste's limit in UTF-16 units with a
// byte-order mark, and one unit more, so that the reader knows whether a
// number runs on past the limit.
inline constexpr std::size_t kFileReadBytes = 2 * kPositionSearchBytes + 4;

enum class FileEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Ansi, Binary };

struct FileText {
  FileEncoding encoding = FileEncoding::Binary;
  std::string text{};  // UTF-8; empty for Binary
};

// The ANSI code page's bytes as UTF-8 (the Windows layer passes the
// system's; the core's own Cp1251ToUtf8 serves tests).
using AnsiDecoder = std::string (*)(std::string_view bytes);

// The text of a file's first bytes (at most kFileReadBytes): UTF-8 with its
// byte-order mark, UTF-16 little- or big-endian with its mark, then without
// a mark UTF-8 when the bytes are well-formed UTF-8 (a sequence cut at the
// end of what was read allowed), otherwise the ANSI code page. Bytes with a
// zero byte or many control characters and no mark are no text (Binary).
FileText DecodeFileText(std::string_view bytes, AnsiDecoder ansi);

// Windows-1251 to UTF-8 (0x98, unassigned, becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-16 code units (of either byte order already swapped) to UTF-8; a lone
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// --- what a drop gives

struct DroppedFiles {
  std::size_t count = 0;
  // The file's first bytes, when exactly one was dropped and it could be
  // read; nothing when it could not.
  std::optional<std::string> bytes{};
};

// --- which files are read

// Whether a path names a file on a disk or a share by its form alone: a
// drive path ("C:\…"), a share ("\\server\share\…"), or either in the long
// form ("\\?\C:\…", "\\?\UNC\server\share\…"); forward slashes count as
// backslashes, case does not count. Everything else is refused: the device
// namespace ("\\.\…": pipes, ports, volumes, drives as devices), every other
// long form ("\\?\GLOBALROOT\…", volume names), NT paths ("\??\…"), a
// server's pipes and mailslots ("\\server\pipe\…", IPC$), relative paths,
// control characters, and a name that Windows takes for a device in any
// folder (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and their
// superscript forms, with any extension). What the form lets through is
// still checked as opened: only a disk file is read.
bool IsDiskFilePath(std::string_view path);

// How long a given file may take to be opened and its start read (a slow
// share, a read that never returns) before the viewer gives up on it and
// says that it cannot be read.
inline constexpr unsigned kFileReadLimitMs = 3000;

// What reading a given file came to.
struct FileContent {
  // False when there is no such file, or the path names a folder.
  bool exists = true;
  // Its first kFileReadBytes; nothing when it could not be read (refused by
  // its path or its kind, not opened, a failed read).
  std::optional<std::string> bytes{};
};

// The status line's notes (the neutral colour): nothing was changed, and why.
inline constexpr const char* kNoPositionNote = "Координаты не найдены";
inline constexpr const char* kSeveralFilesNote = "Перетащите один файл";
inline constexpr const char* kUnreadableFileNote = "Файл не читается";

}  // namespace tarni::viewer
