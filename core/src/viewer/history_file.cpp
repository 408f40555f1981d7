// The history file's form, and loading and committing through HistoryFiles.
#include "tarni/viewer/history_file.h"

#include <charconv>
#include <cstdint>

namespace tarni::viewer {

namespace {

// Writes the history as tab-separated lines between a header and an end line holding a count and a
// checksum, and reads it back whole or not at all. CommitHistory loads the stored list through
// HistoryFiles, applies the changes to it and writes the result back. FormatHistoryFile and
// ParseHistoryFile mirror each other, and both take their column order from FieldsOf, so a change
// to the form must reach both directions.
constexpr std::string_view kHeader = "TarniGPS history 1\n";
constexpr std::string_view kEnd = "end\t";

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // Plain char may be signed; without the cast, bytes above 127, as in Cyrillic letters, would
    // be sign-extended and change the hash between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right, one hex digit for four bits, so leading zeros stay and the text always
  // has 16 characters: 255 ends in "ff" after fourteen zeros.
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

// The fields in the order the file keeps them.
std::vector<std::string*> FieldsOf(EntryTexts& fields) {
  // The pointers lead into the caller's object, which must outlive them. ParseEntry writes through
  // them and FormatHistoryFile reads through them.
  return {&fields.latitude.degrees,    &fields.latitude.minutes,  &fields.latitude.seconds,
          &fields.latitude.hundredths, &fields.latitudeLetter,    &fields.longitude.degrees,
          &fields.longitude.minutes,   &fields.longitude.seconds, &fields.longitude.hundredths,
          &fields.longitudeLetter};
}

bool Digits(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The ten fields as the window can show them after a position was taken.
bool PlausibleFields(const EntryTexts& fields) {
  const auto coordinate = [](const CoordinateTexts& texts) {
    return Digits(texts.degrees, 3) && Digits(texts.minutes, 2) && Digits(texts.seconds, 2) &&
           Digits(texts.hundredths, 2);
  };
  return coordinate(fields.latitude) && coordinate(fields.longitude) &&
         (fields.latitudeLetter == kNorth || fields.latitudeLetter == kSouth) &&
         (fields.longitudeLetter == kEast || fields.longitudeLetter == kWest);
}

std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t value = 0;
  // Leading zeros are refused, so "07" fails while "0" passes.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // Empty pieces are kept, so two tabs in a row still count as a column, and a line without tabs
    // gives one part.
    parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

std::optional<HistoryEntry> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> parts = SplitTabs(line);
  // Two times, the source word and the ten fields make 13 columns.
  if (parts.size() != 13) return std::nullopt;
  HistoryEntry entry;
  const auto first = Number(parts[0]), last = Number(parts[1]);
  const auto source = SourceFromWord(parts[2]);
  if (!first || !last || *first > *last || !source) return std::nullopt;
  entry.first = *first;
  entry.last = *last;
  entry.source = *source;
  std::size_t i = 3;
  for (std::string* field : FieldsOf(entry.fields)) *field = std::string(parts[i++]);
  if (!PlausibleFields(entry.fields)) return std::nullopt;
  return entry;
}

}  // namespace

std::string FormatHistoryFile(const std::vector<HistoryEntry>& entries) {
  std::string text(kHeader);
  for (const HistoryEntry& entry : entries) {
    text += std::to_string(entry.first) + '\t' + std::to_string(entry.last) + '\t';
    text += SourceWord(entry.source);
    // FieldsOf needs a modifiable object, so the const entry is copied first.
    HistoryEntry copy = entry;
    for (const std::string* field : FieldsOf(copy.fields)) (text += '\t') += *field;
    text += '\n';
  }
  // Taken before the end line is added, so it covers the header and all entry lines with their
  // newlines. ParseHistoryFile hashes the same span as body.
  const std::uint64_t checksum = Fnv1a(text);
  text += std::string(kEnd) + std::to_string(entries.size()) + '\t' + Hex16(checksum) + '\n';
  return text;
}

std::optional<std::vector<HistoryEntry>> ParseHistoryFile(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader || text.empty() || text.back() != '\n') return std::nullopt;
  // The last line counts and checks all before it.
  const std::size_t lastLine = text.rfind('\n', text.size() - 2);
  // The search starts before the closing newline, so it finds the one that ends the previous line.
  // In a file without entries that is the header's own newline, which leaves an empty list.
  if (lastLine == std::string_view::npos || lastLine + 1 < kHeader.size()) return std::nullopt;
  const std::string_view body = text.substr(0, lastLine + 1);
  const std::string_view end = text.substr(lastLine + 1, text.size() - lastLine - 2);
  const std::vector<std::string_view> endParts = SplitTabs(end);
  if (endParts.size() != 3 || endParts[0] != "end" || endParts[2] != Hex16(Fnv1a(body))) return std::nullopt;
  const auto count = Number(endParts[1]);
  std::vector<HistoryEntry> entries;
  for (std::size_t start = kHeader.size(); start < body.size();) {
    // body ends with a newline, so the search always finds one.
    const std::size_t newline = body.find('\n', start);
    const auto entry = ParseEntry(body.substr(start, newline - start));
    // One bad line, or more entries than the limit, refuses the whole file; nothing is skipped or
    // cut.
    if (!entry || entries.size() == kHistoryLimit) return std::nullopt;
    // Newest first.
    if (!entries.empty() && entries.back().last < entry->last) return std::nullopt;
    entries.push_back(*entry);
    start = newline + 1;
  }
  if (!count || static_cast<std::size_t>(*count) != entries.size()) return std::nullopt;
  return entries;
}

HistoryLoad LoadHistory(HistoryFiles& files) {
  HistoryLoad load;
  std::string bytes;
  switch (files.Read(bytes)) {
    case HistoryFiles::ReadResult::Missing:
      // No file is an empty history, not a failure, so a first commit can go on to write one.
      return load;
    case HistoryFiles::ReadResult::Failed:
      load.failed = true;
      return load;
    case HistoryFiles::ReadResult::Read:
      break;
  }
  if (auto entries = ParseHistoryFile(bytes)) {
    load.entries = std::move(*entries);
    return load;
  }
  // Bytes that do not parse are moved out of the way and the history starts empty. If that fails,
  // the load counts as failed, which keeps CommitHistory from replacing them.
  load.setAside = files.SetAside();
  if (!load.setAside) load.failed = true;
  return load;
}

HistoryCommit CommitHistory(HistoryFiles& files, const std::vector<HistoryChange>& changes) {
  HistoryCommit commit{LoadHistory(files), false};
  // What could not be read is never written over.
  if (commit.load.failed) return commit;
  // Applied in order to the list just read: a Clear drops the stored entries and earlier
  // additions, and later additions remain.
  for (const HistoryChange& change : changes) ApplyChange(commit.load.entries, change);
  // An empty history is stored as no file at all, which LoadHistory reads back as empty.
  commit.written = commit.load.entries.empty() ? files.Remove() : files.Replace(FormatHistoryFile(commit.load.entries));
  return commit;
}

}  // namespace tarni::viewer
