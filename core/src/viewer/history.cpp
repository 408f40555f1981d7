// The history's rules.
#include "tarni/viewer/history.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarni::viewer {

namespace {

// Keeps a list of positions sorted newest first by their last time, merges a repeated position
// into its neighbour, and translates sources to and from the words the history file stores. The
// functions hold no state: the caller owns the vector and must keep it sorted, since AddToHistory
// finds its place by that order. Changing a word here makes files that hold the old one fail to
// parse.
constexpr std::array<std::pair<PositionSource, std::string_view>, 8> kSourceWords = {{
    {PositionSource::Paste, "paste"},
    {PositionSource::CommandLine, "command-line"},
    {PositionSource::HandOver, "hand-over"},
    {PositionSource::Drop, "drop"},
    {PositionSource::History, "history"},
    {PositionSource::Shown2Gis, "shown-2gis"},
    {PositionSource::ShownEarth, "shown-earth"},
    {PositionSource::ShownMaps, "shown-maps"},
}};

}  // namespace

std::string_view SourceWord(PositionSource source) {
  for (const auto& [value, word] : kSourceWords)
    if (value == source) return word;
  return {};
}

std::optional<PositionSource> SourceFromWord(std::string_view word) {
  for (const auto& [value, known] : kSourceWords)
    if (known == word) return value;
  return std::nullopt;
}

void AddToHistory(std::vector<HistoryEntry>& entries, const HistoryEntry& arrival) {
  // The first entry not newer than the arrival: the arrival goes before it.
  const auto place = std::find_if(entries.begin(), entries.end(),
                                  [&](const HistoryEntry& entry) { return entry.last <= arrival.last; });
  const auto widen = [&](HistoryEntry& entry) {
    entry.first = std::min(entry.first, arrival.first);
    entry.last = std::max(entry.last, arrival.last);
  };
  // Only the two neighbours of the place are compared, so A, B, A stays three entries. An entry of
  // 100 to 200 met by an arrival at 250 becomes 100 to 250, still in order because everything
  // before it is newer than the arrival.
  if (place != entries.end() && place->fields == arrival.fields) return widen(*place);
  // This neighbour is newer than the arrival, so its last time stays and only first can move back.
  if (place != entries.begin() && std::prev(place)->fields == arrival.fields) return widen(*std::prev(place));
  entries.insert(place, arrival);
  // Drops from the old end; an arrival older than a full list is itself dropped.
  if (entries.size() > kHistoryLimit) entries.resize(kHistoryLimit);
}

void ApplyChange(std::vector<HistoryEntry>& entries, const HistoryChange& change) {
  if (change.kind == HistoryChange::Kind::Clear)
    entries.clear();
  else
    AddToHistory(entries, change.entry);
}

std::vector<HistoryEntry> EntriesSince(const std::vector<HistoryEntry>& entries, std::int64_t now,
                                       std::int64_t seconds) {
  std::vector<HistoryEntry> since;
  // Walking backwards gives the result oldest first, the reverse of the input. Both ends count:
  // with now 1000 and 60 seconds, last times from 940 to 1000 are taken.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->last >= now - seconds && it->last <= now) since.push_back(*it);
  return since;
}

}  // namespace tarni::viewer
