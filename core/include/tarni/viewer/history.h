// The positions the viewer has taken, kept for the user between runs:
// newest first, at most kHistoryLimit, the same position twice in a row
// kept once with the time of its first and its last arrival. The rules are
// here; the file's form is in history_file.h, the Windows layer reads and
// writes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarni/coordinates.h"

namespace tarni::viewer {

inline constexpr std::size_t kHistoryLimit = 1000;
// How many the recent list shows.
inline constexpr std::size_t kRecentCount = 20;

// How a position came to the viewer.
enum class PositionSource {
  Paste,        // pasted into a field
  CommandLine,  // on the command line, or "Open with" a file
  HandOver,     // handed over by a second start
  Drop,         // a text or a file dropped onto the window
  History,      // chosen from the recent list
  Shown2Gis,    // shown with one of the three buttons
  ShownEarth,
  ShownMaps,
};
// The word the history file keeps for each source, and back.
std::string_view SourceWord(PositionSource source);
std::optional<PositionSource> SourceFromWord(std::string_view word);

struct HistoryEntry {
  EntryTexts fields;       // the ten fields as the window showed them
  std::int64_t first = 0;  // seconds since 1970-01-01 UTC
  std::int64_t last = 0;   // the same position's latest arrival in a row
  PositionSource source = PositionSource::Paste;
  bool operator==(const HistoryEntry&) const = default;
};

// One change to the history, as a viewer makes it; a store replays each
// viewer's changes on what the file holds at the time, so that two viewers
// keep each other's entries.
struct HistoryChange {
  enum class Kind { Add, Clear };
  Kind kind = Kind::Add;
  HistoryEntry entry;  // Add: first == last == the arrival's time
};

// Puts the position in its place by time (newest first): beside an entry of
// the same fields it only widens that entry's times; past the limit the
// oldest go.
void AddToHistory(std::vector<HistoryEntry>& entries, const HistoryEntry& arrival);
void ApplyChange(std::vector<HistoryEntry>& entries, const HistoryChange& change);

// The entries of the last `seconds` before `now`, oldest first (a track).
std::vector<HistoryEntry> EntriesSince(const std::vector<HistoryEntry>& entries, std::int64_t now,
                                       std::int64_t seconds);

}  // namespace tarni::viewer
