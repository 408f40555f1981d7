// The history's rules, its file, and its store through a file system that
// can fail or stop at any byte.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "tarni/viewer/history.h"
#include "tarni/viewer/history_file.h"

namespace tarni::viewer {
namespace {

// The tests cover the history in three layers: the rules on a plain list of entries, the text form
// of that list, and the commit and load steps that tie both to storage. Fields and At build the
// entries, varying only degrees, letters, times and source, so two positions are equal exactly
// when those texts are. The store tests pass changes to CommitHistory, which reads and writes
// through an in-memory folder, and then check the result with LoadHistory or in the folder's raw
// bytes. Expected lists run newest first, except for a track.
EntryTexts Fields(const char* latDeg, const char* lonDeg, const char* latLetter = "С", const char* lonLetter = "В") {
  EntryTexts fields = EntryTexts::Initial();
  fields.latitude = {latDeg, "01", "30", "50"};
  fields.longitude = {lonDeg, "55", "10", "00"};
  fields.latitudeLetter = latLetter;
  fields.longitudeLetter = lonLetter;
  return fields;
}

// Both times start equal, as for a position seen once; a repeat later moves only the last one.
HistoryEntry At(const EntryTexts& fields, std::int64_t time, PositionSource source = PositionSource::Paste) {
  return {fields, time, time, source};
}

TEST(HistoryRules, NewestFirstRepeatsKeptOnceWithBothTimesAndTheOldestGo) {
  std::vector<HistoryEntry> entries;
  AddToHistory(entries, At(Fields("55", "082"), 100));
  AddToHistory(entries, At(Fields("56", "082"), 200, PositionSource::Drop));
  AddToHistory(entries, At(Fields("56", "082"), 260, PositionSource::Shown2Gis));  // the same again
  ASSERT_EQ(2u, entries.size());
  // The repeat at 260 joined the entry from 200, which now spans 200 to 260 and keeps the source
  // of its first sighting.
  EXPECT_EQ(Fields("56", "082"), entries[0].fields);
  EXPECT_EQ(200, entries[0].first);
  EXPECT_EQ(260, entries[0].last);
  EXPECT_EQ(PositionSource::Drop, entries[0].source);
  EXPECT_EQ(100, entries[1].first);
  // Not in a row: kept again.
  AddToHistory(entries, At(Fields("55", "082"), 300));
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(300, entries[0].first);

  // Alternating degrees keep neighbours different, so no two additions merge and the list really
  // outgrows the limit. The times run from 400 to 1599.
  for (int i = 0; i < 1200; ++i) AddToHistory(entries, At(Fields(i % 2 ? "10" : "11", "020"), 400 + i));
  ASSERT_EQ(kHistoryLimit, entries.size());
  EXPECT_EQ(1599, entries.front().last);
  // The entries left are consecutive seconds ending at 1599, which fixes the oldest one. This
  // holds while the limit is at most 1200, the number added in the loop.
  EXPECT_EQ(1599 - static_cast<std::int64_t>(kHistoryLimit) + 1, entries.back().last);
}

TEST(HistoryRules, AnotherViewersEntriesAreKeptInTimeOrderAndClearRemovesAll) {
  // What the file holds when this viewer's change is replayed: another
  // viewer added a newer position meanwhile.
  std::vector<HistoryEntry> entries = {At(Fields("57", "082"), 500), At(Fields("55", "082"), 100)};
  // The change is older than the newest entry, so it has to be placed by time, between 500 and
  // 100, and not simply put in front.
  ApplyChange(entries, {HistoryChange::Kind::Add, At(Fields("56", "082"), 300)});
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(500, entries[0].last);
  EXPECT_EQ(300, entries[1].last);
  EXPECT_EQ(100, entries[2].last);
  // A repeat of the older neighbour widens it.
  ApplyChange(entries, {HistoryChange::Kind::Add, At(Fields("56", "082"), 400)});
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(300, entries[1].first);
  EXPECT_EQ(400, entries[1].last);
  // Clear needs no position, so its entry is left empty.
  ApplyChange(entries, {HistoryChange::Kind::Clear, {}});
  EXPECT_TRUE(entries.empty());
}

TEST(HistoryRules, ATrackIsTheLastDaysEntriesOldestFirst) {
  const std::vector<HistoryEntry> entries = {At(Fields("57", "082"), 90000), At(Fields("56", "082"), 5000),
                                             At(Fields("55", "082"), 3000)};
  // The arguments are the list, the present time and the span in seconds. The cutoff is 90000 -
  // 86400 = 3600, so the entry at 5000 stays and the one at 3000 drops out.
  const std::vector<HistoryEntry> track = EntriesSince(entries, 90000, 86400);
  ASSERT_EQ(2u, track.size());
  EXPECT_EQ(5000, track[0].last);
  EXPECT_EQ(90000, track[1].last);
}

TEST(HistoryFile, ReadsBackWhatItWroteAndNothingElse) {
  std::vector<HistoryEntry> entries = {At(Fields("57", "082", "Ю", "З"), 1766044800, PositionSource::HandOver),
                                       {Fields("55", "180"), 1000, 2000, PositionSource::ShownEarth}};
  const std::string text = FormatHistoryFile(entries);
  EXPECT_EQ(entries, ParseHistoryFile(text));
  // An empty history is a valid file and reads back as an empty list, unlike a refused text, which
  // gives no list at all.
  EXPECT_EQ(std::vector<HistoryEntry>{}, ParseHistoryFile(FormatHistoryFile({})));
  // Finding the text at position 0 means that the file starts with it, which pins the header, the
  // tab-separated order and the word used for the source.
  EXPECT_EQ(0u, text.find("TarniGPS history 1\n1766044800\t1766044800\thand-over\t57\t01\t30\t50\tЮ\t082\t55"));

  // Every byte changed, and every cut, is seen.
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string changed = text;
    // Flipping the lowest bit turns a digit into its neighbour, such as '0' into '1'. The line
    // still looks well formed, so checking the layout alone would not catch it.
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_FALSE(ParseHistoryFile(changed)) << "byte " << i;
    // The cuts run from the empty text to the whole file less its last byte.
    EXPECT_FALSE(ParseHistoryFile(std::string_view(text).substr(0, i))) << "cut at " << i;
  }
  // Another kind of file, and another version of ours.
  for (const char* other : {"", "\xEF\xBB\xBF", "PK\x03\x04", "TarniGPS history 2\nend\t0\t0000000000000000\n"})
    EXPECT_FALSE(ParseHistoryFile(other)) << other;
}

// A folder holding the history file, whose writes can stop after a given
// number of bytes (a power loss) before the new file is in place.
class FolderFiles : public HistoryFiles {
 public:
  std::map<std::string, std::string> files;  // name -> bytes
  long long stopAfter = -1;                  // bytes of the next new file written before the stop
  bool readFails = false;

  // Missing and Failed must stay distinct: a missing file allows a new history to begin, while a
  // failed read says nothing about what is stored.
  ReadResult Read(std::string& bytes) override {
    if (readFails) return ReadResult::Failed;
    const auto it = files.find(std::string(kHistoryFileName));
    if (it == files.end()) return ReadResult::Missing;
    bytes = it->second;
    return ReadResult::Read;
  }
  bool Replace(std::string_view bytes) override {
    // A negative stopAfter means no stop. A stop at or beyond the full length lets the write
    // complete, and the setting stays in force until the test resets it.
    if (stopAfter >= 0 && static_cast<std::size_t>(stopAfter) < bytes.size()) {
      // The new file is cut short and never put in place.
      files["history.new"] = std::string(bytes.substr(0, static_cast<std::size_t>(stopAfter)));
      return false;
    }
    files[std::string(kHistoryFileName)] = std::string(bytes);
    return true;
  }
  // The name is built from the number of files held, so a folder with only the history gives
  // "history.damaged-1.txt". Adding to a std::map leaves its iterators valid, which is why the old
  // entry can still be erased through the one found earlier.
  std::optional<std::string> SetAside() override {
    const auto it = files.find(std::string(kHistoryFileName));
    if (it == files.end()) return std::nullopt;
    const std::string name = "history.damaged-" + std::to_string(files.size()) + ".txt";
    files[name] = it->second;
    files.erase(it);
    return name;
  }
  bool Remove() override {
    files.erase(std::string(kHistoryFileName));
    return true;
  }
};

TEST(HistoryStore, AWriteStoppedAtAnyByteLeavesTheEarlierHistoryWhole) {
  FolderFiles folder;
  ASSERT_TRUE(CommitHistory(folder, {{HistoryChange::Kind::Add, At(Fields("55", "082"), 100)}}).written);
  const std::string earlier = folder.files.at(std::string(kHistoryFileName));
  // The text the second commit would write, needed here for its length so that the loop stops at
  // each byte short of a complete write.
  const std::string next = FormatHistoryFile({At(Fields("56", "082"), 200), At(Fields("55", "082"), 100)});
  for (std::size_t stop = 0; stop < next.size(); ++stop) {
    folder.stopAfter = static_cast<long long>(stop);
    EXPECT_FALSE(CommitHistory(folder, {{HistoryChange::Kind::Add, At(Fields("56", "082"), 200)}}).written);
    // Lifts the stop, so the load works on an undisturbed folder that still holds the cut-off
    // "history.new".
    folder.stopAfter = -1;
    const HistoryLoad load = LoadHistory(folder);
    ASSERT_FALSE(load.setAside) << stop;
    ASSERT_EQ(1u, load.entries.size()) << stop;
    EXPECT_EQ(100, load.entries[0].last);
  }
  // Compares bytes, not just entries: after all the stopped writes the earlier file has not
  // changed at all.
  EXPECT_EQ(earlier, folder.files.at(std::string(kHistoryFileName)));
}

TEST(HistoryStore, ADamagedFileIsPutAsideOnceAndAFreshHistoryBegins) {
  FolderFiles folder;
  folder.files[std::string(kHistoryFileName)] = "TarniGPS history 1\n100\t100\tpaste\t55";  // cut short
  const HistoryCommit commit = CommitHistory(folder, {{HistoryChange::Kind::Add, At(Fields("56", "082"), 200)}});
  ASSERT_TRUE(commit.load.setAside);
  // The damaged bytes are kept exactly as they were, under the name the commit reports.
  EXPECT_EQ("TarniGPS history 1\n100\t100\tpaste\t55", folder.files.at(*commit.load.setAside));
  EXPECT_TRUE(commit.written);
  // Only the new position is present; nothing is taken over from the damaged file.
  ASSERT_EQ(1u, commit.load.entries.size());
  // The next load finds the fresh history and nothing to put aside.
  const HistoryLoad next = LoadHistory(folder);
  EXPECT_FALSE(next.setAside);
  EXPECT_EQ(1u, next.entries.size());
}

TEST(HistoryStore, AFileThatCannotBeReadIsNeverWrittenOver) {
  FolderFiles folder;
  ASSERT_TRUE(CommitHistory(folder, {{HistoryChange::Kind::Add, At(Fields("55", "082"), 100)}}).written);
  const std::string before = folder.files.at(std::string(kHistoryFileName));
  folder.readFails = true;
  // Clear is the strictest case, since its result does not depend on the old contents, and yet the
  // failed read must still prevent the write.
  const HistoryCommit commit = CommitHistory(folder, {{HistoryChange::Kind::Clear, {}}});
  EXPECT_TRUE(commit.load.failed);
  EXPECT_FALSE(commit.written);
  EXPECT_EQ(before, folder.files.at(std::string(kHistoryFileName)));
}

TEST(HistoryStore, TwoViewersTakingTurnsKeepEachOthersEntries) {
  // Two viewers' changes, committed in turns in a random order: every
  // position arrives in the file, in time order.
  std::mt19937 random(31);
  // The generator is created once with a fixed seed, so the rounds differ from each other but
  // repeat from run to run.
  for (int round = 0; round < 50; ++round) {
    FolderFiles folder;
    std::vector<HistoryChange> first, second;
    for (int i = 0; i < 20; ++i) {
      // Degrees 10 to 29 make each position unique, so no entries merge and exactly 20 must
      // arrive.
      const std::string degrees = std::to_string(10 + i);
      (random() % 2 ? first : second)
          .push_back({HistoryChange::Kind::Add, At(Fields(degrees.c_str(), "020"), 100 + i)});
    }
    std::size_t a = 0, b = 0;
    while (a < first.size() || b < second.size()) {
      // A side with nothing left is never chosen; while both have changes, a random draw decides.
      const bool takeFirst = b == second.size() || (a < first.size() && random() % 2);
      std::vector<HistoryChange>& from = takeFirst ? first : second;
      std::size_t& next = takeFirst ? a : b;
      const std::size_t count = 1 + random() % 3;
      // The end is capped at the list's size: with 10 changes, next at 9 and count 3, the batch
      // holds one. The chosen side always has a change left, so each turn makes progress.
      std::vector<HistoryChange> batch(from.begin() + static_cast<long>(next),
                                       from.begin() + static_cast<long>(std::min(from.size(), next + count)));
      next += batch.size();
      ASSERT_TRUE(CommitHistory(folder, batch).written);
    }
    const HistoryLoad load = LoadHistory(folder);
    ASSERT_EQ(20u, load.entries.size()) << "round " << round;
    // Newest first: index 0 holds 119 and index 19 holds 100, whatever order the batches were
    // committed in.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(119 - i, load.entries[static_cast<std::size_t>(i)].last);
  }
}

}  // namespace
}  // namespace tarni::viewer
