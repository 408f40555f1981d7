// The history's file: UTF-8 text, one line per entry, and a last line that
// counts the entries and carries a checksum of everything before it, so that
// a file cut short or changed anywhere is known as damaged:
//
//   TarniGPS history 1
//   <first>\t<last>\t<source>\t<ten fields>          (times in seconds, UTC)
//   end\t<count>\t<FNV-1a 64 of the bytes above, 16 hex digits>
//
// The store writes a new file, flushes it and only then puts it in place of
// the old one (HistoryFiles::Replace); a file that is damaged or of another
// kind is put aside under a name of its own and a new history begins.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarni/viewer/history.h"

namespace tarni::viewer {

inline constexpr std::string_view kHistoryFileName = "history.txt";

std::string FormatHistoryFile(const std::vector<HistoryEntry>& entries);
// Nothing when the text is not a whole history file of this kind.
std::optional<std::vector<HistoryEntry>> ParseHistoryFile(std::string_view text);

// What the store needs of the file system (the Windows layer implements it
// in the user's local application-data folder; the tests on a folder of
// their own). While a store works, the caller holds the history's lock, so
// that two viewers take turns.
class HistoryFiles {
 public:
  virtual ~HistoryFiles() = default;
  enum class ReadResult { Read, Missing, Failed };
  virtual ReadResult Read(std::string& bytes) = 0;
  // Writes the bytes into a new file, flushes it to the disk, then puts it in
  // place of the history file in one step; false when any of it failed (the
  // earlier file is then as it was).
  virtual bool Replace(std::string_view bytes) = 0;
  // Renames the history file to a name of its own beside it; the new name,
  // or nothing when it could not be renamed.
  virtual std::optional<std::string> SetAside() = 0;
  virtual bool Remove() = 0;
};

struct HistoryLoad {
  std::vector<HistoryEntry> entries;
  // A damaged or unknown file was put aside under this name.
  std::optional<std::string> setAside;
  // The file could not be read (or a damaged one not put aside): the
  // history is not written over until it can be.
  bool failed = false;
};
HistoryLoad LoadHistory(HistoryFiles& files);

// Replays the changes on what the file holds now and writes the result (or
// removes the file when nothing is left). The entries after the changes,
// and whether they were written.
struct HistoryCommit {
  HistoryLoad load;
  bool written = false;
};
HistoryCommit CommitHistory(HistoryFiles& files, const std::vector<HistoryChange>& changes);

}  // namespace tarni::viewer
