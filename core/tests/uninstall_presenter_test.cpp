// The uninstaller's flow against a recording window and machine: what it
// asks, what it removes in which order, what it keeps and says, and when the
// entry and the uninstaller go.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tarni/sha256.h"
#include "tarni/uninstaller/presenter.h"

using namespace tarni::uninstaller;
using tarni::deployment::FormatItem;
using tarni::deployment::InstalledItem;
using tarni::deployment::ItemKind;

namespace {

// The folder constants end in a backslash, so a file name is simply appended to them.
const std::string kPlugins = "C:\\Program Files\\2GIS\\Plugins\\";
const std::string kViewer = kPlugins + "Tarni Ostrel\\";
// OwnPath() reports this path and the record lists it too, which is how the running uninstaller is
// told from the other recorded files.
const std::string kOwn = kViewer + "Uninstall.exe";
const std::string kLink = "C:\\Users\\Оля\\Desktop\\TarniGPS.lnk";

// Records the size and digest of the content as installed. A test that later changes the entry in
// `files` therefore makes a file modified since installation.
InstalledItem FileItem(const std::string& path, const std::string& content) {
  return {.kind = ItemKind::File, .path = path, .size = content.size(), .sha256 = tarni::Sha256Hex(content)};
}

// Window and machine in one, with a file system of path -> content.
class Fake : public UninstallView, public UninstallPlatform {
 public:
  // Questions, messages and changes to the machine, in the order they happen. Opening and reading
  // are not logged, so comparing the whole log proves both the order and that nothing else was
  // asked or removed.
  std::vector<std::string> log;
  // The content of each file by path. Item::Remove erases from it, so what is left after a run is
  // what the uninstaller kept.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;  // path -> target
  // `unremovable` holds file paths and registry keys alike. An unreadable file still gives its
  // size; only its content fails.
  std::set<std::string> unremovable, unreadable;
  std::set<std::string> refused;                  // links, or reached through one
  std::set<std::string> inUse;                    // held open by another program
  std::set<std::string> read;                     // whose content was read
  std::set<std::string> sized;                    // whose length was asked for
  std::vector<std::vector<std::string>> running;  // answered in turn; the last one stays
  // The lines of the installed entry; nullopt means that there is no entry at all.
  std::optional<std::vector<std::string>> record;
  bool entryRemovable = true;
  std::vector<bool> answers;  // for the questions, in turn; then false

  // The deployment as it left the machine.
  Fake() {
    std::vector<InstalledItem> items;
    // Puts a file on the fake disk and in the record together, so that both agree until a test
    // changes one of them.
    const auto put = [&](const std::string& path, const std::string& content, ItemKind kind = ItemKind::File) {
      files[path] = content;
      // Only the File kind gets a size and a digest. A Rewritten item is recorded by its path
      // alone, so there is nothing to compare its content with.
      items.push_back(kind == ItemKind::File ? FileItem(path, content) : InstalledItem{.kind = kind, .path = path});
    };
    // The order of these items is the order in which the tests expect the removals. The folder is
    // listed before its contents, yet it can only go when they are gone.
    put(kPlugins + "Markolin.dgxpi", "[Plugin]");
    items.push_back({.kind = ItemKind::Folder, .path = kViewer});
    put(kViewer + "Tarni.bin", "16 bytes of data", ItemKind::Rewritten);
    put(kViewer + "Markolin.dll", "MZ plug-in");
    put(kViewer + "Lokamir.exe", "MZ viewer");
    put(kViewer + "point_f.png", "PNG");
    put(kOwn, "MZ uninstaller");
    links[kLink] = kViewer + "Lokamir.exe";
    items.push_back({.kind = ItemKind::Shortcut, .path = kLink, .target = kViewer + "Lokamir.exe"});
    record.emplace();
    // The record goes through its text form, so each test also covers the reading of these lines
    // by the presenter.
    for (const InstalledItem& item : items) record->push_back(FormatItem(item));
  }

  // The prefix keeps the kinds of question apart in the log: the same words asked with other
  // buttons would fail.
  bool AskYesNo(const std::string& text) override { return Answer("ask: " + text); }
  bool AskRetry(const std::string& text) override { return Answer("retry? " + text); }
  void ShowMessage(const std::string& text, MessageIcon icon) override {
    log.push_back((icon == MessageIcon::Error ? "error: " : icon == MessageIcon::Warning ? "warning: " : "info: ") +
                  text);
  }

  std::string OwnPath() const override { return kOwn; }
  std::optional<std::vector<std::string>> ReadRecord() override { return record; }
  std::vector<std::string> RunningPrograms() override {
    // With nothing scripted an unrelated program runs, so a plain run also shows that other
    // programs do not stop the removal.
    if (running.empty()) return {"C:\\Windows\\explorer.exe"};
    std::vector<std::string> now = running.front();
    // Each call uses up one list until a single one is left. {viewer, viewer, {}} thus means open
    // at two checks and closed from the third on.
    if (running.size() > 1) running.erase(running.begin());
    return now;
  }
  Opened Open(const std::string& path) override {
    // Refusal comes before the look-up, so a refused path yields no item and can be neither read
    // nor removed, even though `files` still holds it.
    if (refused.count(path)) return {.kind = Opened::Kind::Refused};
    if (inUse.count(path)) return {.kind = Opened::Kind::InUse, .error = "Процесс не может получить доступ к файлу."};
    // A path in neither map gives a default Opened, the answer for an item that is already gone.
    if (!files.count(path) && !links.count(path)) return {};
    return {.kind = Opened::Kind::Open, .item = std::make_unique<Item>(*this, path)};
  }
  std::optional<std::string> RemoveAtRestart(const std::string& path) override {
    // Only logged: the file stays in `files`, as it would until Windows restarts.
    log.push_back("at restart " + path);
    return std::nullopt;
  }
  // Logs the request without looking at what the folder holds; the emptiness is the machine's to
  // check.
  void RemoveFolderIfEmpty(const std::string& path) override { log.push_back("folder " + path); }
  std::optional<std::string> RemoveRegistryKey(const std::string& key, const std::string& command) override {
    // Logged before the refusal, so a failed attempt shows as well. A command is the condition for
    // removing the key: it may go only while it still holds that command. The fake logs the
    // condition and does not test it.
    log.push_back("key " + key + (command.empty() ? "" : " while " + command));
    if (unremovable.count(key)) return "Отказано в доступе.";
    return std::nullopt;
  }
  std::optional<std::string> RemoveRegistryValue(const std::string& key, const std::string& name) override {
    log.push_back("value " + key + " " + name);
    return std::nullopt;
  }
  std::optional<std::string> RemoveEntry() override {
    // An attempt that fails is logged like one that succeeds; tests tell them apart by what
    // follows.
    log.push_back("remove entry");
    return entryRemovable ? std::nullopt : std::optional<std::string>("Отказано в доступе.");
  }
  // Nothing is erased here, so the uninstaller's own file remains in `files` after a full removal.
  void RemoveSelfAfterExit(bool andFolder) override { log.push_back(andFolder ? "self and folder" : "self"); }

 private:
  // One opened item: reads and removes what the fake's maps hold.
  class Item : public OpenItem {
   public:
    Item(Fake& fake, std::string path) : fake_(fake), path_(std::move(path)) {}
    FileState Size() override {
      fake_.sized.insert(path_);
      // at() throws for a path that is only a link, so asking the length of a shortcut fails the
      // test.
      return {.kind = FileState::Kind::Present, .size = fake_.files.at(path_).size()};
    }
    FileState Content() override {
      // Noted before the failure below, so an attempt to read an unreadable file counts as read
      // too.
      fake_.read.insert(path_);
      if (fake_.unreadable.count(path_))
        return {.kind = FileState::Kind::Unreadable, .error = "Нарушение совместного доступа."};
      const std::string& content = fake_.files.at(path_);
      return {.kind = FileState::Kind::Present, .size = content.size(), .sha256 = tarni::Sha256Hex(content)};
    }
    std::optional<std::string> ShortcutTarget() override {
      const auto link = fake_.links.find(path_);
      // A path that is no link has no target, which is how an ordinary file at the shortcut's
      // place would answer.
      return link == fake_.links.end() ? std::nullopt : std::optional<std::string>(link->second);
    }
    std::optional<std::string> Remove() override {
      if (fake_.unremovable.count(path_)) {
        fake_.log.push_back("not removed " + path_);
        return "Отказано в доступе.";
      }
      fake_.log.push_back("remove " + path_);
      // Erasing from both maps makes later opens of this path answer as gone, which a second run
      // with the same fake relies on.
      fake_.files.erase(path_);
      fake_.links.erase(path_);
      return std::nullopt;
    }

   private:
    Fake& fake_;
    std::string path_;
  };

  bool Answer(const std::string& question) {
    log.push_back(question);
    // An unexpected question is answered no, so it ends a retry loop instead of repeating it
    // forever.
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

using Log = std::vector<std::string>;

const std::string kAsk = std::string("ask: ") + kConfirmText;

// The removal of a whole deployment, in order.
Log Removal() {
  // The uninstaller is recorded but has no "remove" line: Windows does not delete a program while
  // it runs, so it goes after exit, together with its folder. The entry comes after the files,
  // because it is what lets the user start the removal again if one of them stays.
  return {"remove " + kPlugins + "Markolin.dgxpi",
          "remove " + kViewer + "Tarni.bin",
          "remove " + kViewer + "Markolin.dll",
          "remove " + kViewer + "Lokamir.exe",
          "remove " + kViewer + "point_f.png",
          "remove " + kLink,
          "remove entry",
          "self and folder"};
}

// Takes the first log by value, so the callers' lists are left as they were.
Log Concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(UninstallerFlow, AsksOnceThenRemovesTheFilesTheShortcutTheEntryAndItselfLast) {
  Fake fake;
  fake.answers = {true};
  UninstallPresenter presenter(fake, fake, false);
  EXPECT_EQ(presenter.Run(), kRemoved);
  EXPECT_EQ(fake.log, Concat(Concat({kAsk}, Removal()), {std::string("info: ") + kRemovedText}));
  // The uninstaller is left because the fake only logs its removal after exit; every other file
  // must be gone.
  EXPECT_EQ(fake.files, (std::map<std::string, std::string>{{kOwn, "MZ uninstaller"}}));
}

TEST(UninstallerFlow, RegistrationsGoFirstAndAKeyThatStaysKeepsTheEntry) {
  const std::string command = "\"" + kViewer + "Lokamir.exe\" \"%1\"";
  // Fields are parted by bars. The third is the value's name for a regvalue and the command for a
  // regkey, where an empty one means that the key goes without a condition.
  const std::vector<std::string> registrations = {"regkey|HKLM\\Software\\Classes\\TarniGPS.Position|",
                                                  "regvalue|HKLM\\Software\\RegisteredApplications|TarniGPS",
                                                  "regkey|HKLM\\Software\\Classes\\geo|" + command};
  const Log removed = {"key HKLM\\Software\\Classes\\TarniGPS.Position",
                       "value HKLM\\Software\\RegisteredApplications TarniGPS",
                       "key HKLM\\Software\\Classes\\geo while " + command};
  {
    Fake fake;
    // Appended at the end of the record, yet expected first in the log: the presenter puts
    // registrations before files whatever their place.
    fake.record->insert(fake.record->end(), registrations.begin(), registrations.end());
    UninstallPresenter presenter(fake, fake, true);
    EXPECT_EQ(presenter.Run(), kRemoved);
    EXPECT_EQ(fake.log, Concat(removed, Removal()));
  }
  {
    Fake fake;
    fake.record->insert(fake.record->end(), registrations.begin(), registrations.end());
    fake.unremovable.insert("HKLM\\Software\\Classes\\TarniGPS.Position");
    fake.answers = {true};
    UninstallPresenter presenter(fake, fake, false);
    EXPECT_EQ(presenter.Run(), kNotAllRemoved);
    // The entry must survive any failure, since without it the removal could not be started again
    // from the list of programs.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "remove entry"), 0);
    EXPECT_NE(fake.log.back().find("Не удалось удалить раздел реестра \"HKLM\\Software\\Classes\\TarniGPS.Position\"."),
              std::string::npos)
        << fake.log.back();
  }
}

TEST(UninstallerFlow, NoRemovesNothing) {
  Fake fake;
  fake.answers = {false};
  UninstallPresenter presenter(fake, fake, false);
  EXPECT_EQ(presenter.Run(), kDeclined);
  // Comparing the whole log shows that no was the end: no files opened for removal, no closing
  // message.
  EXPECT_EQ(fake.log, Log{kAsk});
}

TEST(UninstallerFlow, SilentAsksAndSaysNothing) {
  Fake fake;
  // No answers are queued, so a question asked by mistake would be taken as no and the run would
  // return kDeclined.
  UninstallPresenter presenter(fake, fake, true);
  EXPECT_EQ(presenter.Run(), kRemoved);
  EXPECT_EQ(fake.log, Removal());
}

TEST(UninstallerFlow, WithoutAnEntryNothingIsRemoved) {
  for (bool silent : {false, true}) {
    Fake fake;
    fake.record.reset();
    // A yes lies ready, so the empty removal log comes from the missing entry and not from a
    // refusal.
    fake.answers = {true};
    UninstallPresenter presenter(fake, fake, silent);
    EXPECT_EQ(presenter.Run(), kNotInstalled);
    EXPECT_EQ(fake.log, silent ? Log{} : Log{std::string("info: ") + kNotInstalledText});
  }
}

TEST(UninstallerFlow, ChangedFilesAreKeptAndNamedWhileTheHandoffFileGoesWhateverItHolds) {
  Fake fake;
  fake.answers = {true};
  // 18 bytes against the 9 recorded, so the size alone settles it.
  fake.files[kViewer + "Lokamir.exe"] = "MZ viewer, patched";      // another size
  // Three bytes as recorded, so only the digest can tell the difference.
  fake.files[kViewer + "point_f.png"] = "GNP";                     // same size, other content
  // Also 16 bytes, as installed, but with other content; as a Rewritten item it is removed all the
  // same.
  fake.files[kViewer + "Tarni.bin"] = "the viewer's 16b";          // rewritten by the viewer
  fake.files.erase(kViewer + "Markolin.dll");                      // removed by the user: nothing to do
  UninstallPresenter presenter(fake, fake, false);
  // A changed file that is kept is no failure: the result is kRemoved, and the entry and the
  // uninstaller go. Only the message turns from information into a warning.
  EXPECT_EQ(presenter.Run(), kRemoved);
  EXPECT_EQ(fake.log, (Log{kAsk, "remove " + kPlugins + "Markolin.dgxpi", "remove " + kViewer + "Tarni.bin",
                           "remove " + kLink, "remove entry", "self and folder",
                           "warning: Программа TarniGPS удалена.\n"
                           "Эти файлы изменены после установки, они оставлены на месте:\n" +
                               kViewer + "Lokamir.exe\n" + kViewer + "point_f.png"}));
  EXPECT_EQ(fake.files.at(kViewer + "Lokamir.exe"), "MZ viewer, patched");
  // Whatever the handoff file holds is never read: anyone may write it.
  EXPECT_FALSE(fake.read.count(kViewer + "Tarni.bin"));
  EXPECT_TRUE(fake.read.count(kViewer + "point_f.png"));
  // A length that already differs is enough: the file is never read whole.
  EXPECT_TRUE(fake.sized.count(kViewer + "Lokamir.exe"));
  EXPECT_FALSE(fake.read.count(kViewer + "Lokamir.exe"));
}

TEST(UninstallerFlow, ItemsThatAreLinksOrReachedThroughOneAreKeptAndNamedAsChanged) {
  Fake fake;
  fake.answers = {true};
  // One item of each kind: a copied file, the handoff file and the shortcut. Even the handoff
  // file, otherwise removed whatever it holds, is kept when it is refused.
  fake.refused = {kViewer + "Lokamir.exe", kViewer + "Tarni.bin", kLink};
  UninstallPresenter presenter(fake, fake, false);
  EXPECT_EQ(presenter.Run(), kRemoved);
  // The kept items are named in the order of the record, and the shortcut is listed among the
  // files.
  EXPECT_EQ(fake.log, (Log{kAsk, "remove " + kPlugins + "Markolin.dgxpi", "remove " + kViewer + "Markolin.dll",
                           "remove " + kViewer + "point_f.png", "remove entry", "self and folder",
                           "warning: Программа TarniGPS удалена.\n"
                           "Эти файлы изменены после установки, они оставлены на месте:\n" +
                               kViewer + "Tarni.bin\n" + kViewer + "Lokamir.exe\n" + kLink}));
  EXPECT_FALSE(fake.read.count(kViewer + "Lokamir.exe"));
}

TEST(UninstallerFlow, HandoffFileHeldOpenGoesAtTheRestartAndTheRemovalCompletes) {
  const std::string handoff = kViewer + "Tarni.bin";
  const std::string restart =
      "Эти файлы открыты в другой программе, они будут удалены при следующем запуске Windows:\n" + handoff;
  {
    Fake fake;
    fake.answers = {true};
    // Only the handoff file may wait for the restart, as the last case shows for a copied file.
    fake.inUse = {handoff};
    UninstallPresenter presenter(fake, fake, false);
    // The result differs from kRemoved so that a calling tool learns that a restart is still
    // needed.
    EXPECT_EQ(presenter.Run(), kRemovedAtRestart);
    // The file, then its folder once it is empty, at the restart; the rest
    // now, as always.
    EXPECT_EQ(fake.log,
              (Log{kAsk, "remove " + kPlugins + "Markolin.dgxpi", "at restart " + handoff,
                   "remove " + kViewer + "Markolin.dll", "remove " + kViewer + "Lokamir.exe",
                   "remove " + kViewer + "point_f.png", "remove " + kLink, "at restart " + kViewer, "remove entry",
                   "self and folder", std::string("info: ") + kRemovedText + "\n" + restart}));
  }
  {
    // With a changed file kept too, both are named.
    Fake fake;
    fake.answers = {true};
    fake.inUse = {handoff};
    fake.files[kViewer + "Lokamir.exe"] = "MZ viewer, patched";
    UninstallPresenter presenter(fake, fake, false);
    // The restart decides the exit code even when a changed file is kept, while the changed file
    // decides the icon: a warning instead of information.
    EXPECT_EQ(presenter.Run(), kRemovedAtRestart);
    EXPECT_EQ(fake.log.back(),
              "warning: Программа TarniGPS удалена.\n"
              "Эти файлы изменены после установки, они оставлены на месте:\n" +
                  kViewer + "Lokamir.exe\n" + restart);
  }
  {
    // A copy held open is no handoff file: it is named and the entry stays.
    Fake fake;
    // Markolin.dll is recorded as a plain File, so being in use is a failure like any other and
    // the user has to run the removal again.
    fake.inUse = {kViewer + "Markolin.dll"};
    UninstallPresenter presenter(fake, fake, true);
    EXPECT_EQ(presenter.Run(), kNotAllRemoved);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "remove entry"), 0);
    EXPECT_EQ(std::count_if(fake.log.begin(), fake.log.end(),
                            [](const std::string& line) { return line.rfind("at restart ", 0) == 0; }),
              0);
  }
}

TEST(UninstallerFlow, ShortcutIsRemovedOnlyWhilePointingAtTheViewer) {
  // Each row gives the shortcut's present target and whether it goes. The target is compared
  // without regard to letter case, as Windows treats paths; a shortcut that now leads elsewhere
  // belongs to the user and stays.
  const struct {
    std::optional<std::string> target;
    bool removed;
  } rows[] = {
      {kViewer + "Lokamir.exe", true},
      {"c:\\program files\\2gis\\plugins\\tarni ostrel\\LOKAMIR.EXE", true},
      {"C:\\Program Files\\Other\\Other.exe", false},
      {std::nullopt, false},  // gone already, or no link
  };
  for (const auto& row : rows) {
    Fake fake;
    fake.links.clear();
    if (row.target) fake.links[kLink] = *row.target;
    UninstallPresenter presenter(fake, fake, true);
    // A shortcut that is kept or already gone does not make the removal incomplete.
    EXPECT_EQ(presenter.Run(), kRemoved);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "remove " + kLink), row.removed ? 1 : 0)
        << row.target.value_or("(none)");
  }
}

TEST(UninstallerFlow, RunningViewerIsNamedUntilClosedAndNeverEnded) {
  // The path is shown as the record spells it, not in the capitals in which the running program is
  // reported below.
  const std::string question = "retry? Программа TarniGPS открыта:\n" + kViewer +
                               "Lokamir.exe\nЗакройте её и повторите попытку.";
  // The capitals differ from the recorded path, so the viewer is recognised only if the comparison
  // ignores letter case.
  const std::vector<std::string> viewer = {"C:\\Windows\\explorer.exe", "C:\\PROGRAM FILES\\2GIS\\Plugins\\Tarni "
                                           "Ostrel\\Lokamir.exe"};
  {
    // Retry while it still runs asks again; once it is closed, the removal goes on.
    Fake fake;
    // The first yes confirms the removal, the other two ask for a retry. With three checks, of
    // which two find the viewer, the question appears exactly twice.
    fake.answers = {true, true, true};
    fake.running = {viewer, viewer, {}};
    UninstallPresenter presenter(fake, fake, false);
    EXPECT_EQ(presenter.Run(), kRemoved);
    EXPECT_EQ(fake.log, Concat(Concat({kAsk, question, question}, Removal()), {std::string("info: ") + kRemovedText}));
  }
  {
    // Cancel: nothing removed, the entry stays.
    Fake fake;
    // Yes to the removal, then cancel at the retry. The check comes before the first removal, so
    // cancelling leaves the deployment whole.
    fake.answers = {true, false};
    fake.running = {viewer};
    UninstallPresenter presenter(fake, fake, false);
    EXPECT_EQ(presenter.Run(), kDeclined);
    EXPECT_EQ(fake.log, (Log{kAsk, question}));
  }
  {
    // Silent: nothing asked, nothing removed.
    Fake fake;
    fake.running = {viewer};
    UninstallPresenter presenter(fake, fake, true);
    // A result of its own, apart from kDeclined, since nobody was there to decline.
    EXPECT_EQ(presenter.Run(), kViewerRunning);
    EXPECT_EQ(fake.log, Log{});
  }
  // With more than one path the closing request changes from "её" to "их", and each path has its
  // own line.
  EXPECT_EQ(ViewerRunningMessage({"C:\\a\\Lokamir.exe", "D:\\b\\Lokamir.exe"}),
            "Программа TarniGPS открыта:\nC:\\a\\Lokamir.exe\nD:\\b\\Lokamir.exe\nЗакройте их и повторите попытку.");
}

TEST(UninstallerFlow, FileThatCannotBeRemovedKeepsTheEntryAndTheUninstaller) {
  Fake fake;
  fake.answers = {true};
  fake.unremovable = {kViewer + "Markolin.dll"};
  // A file whose content cannot be read cannot be shown to be unchanged, so it is neither removed
  // nor called changed: it counts as a failure with its reason.
  fake.unreadable = {kViewer + "point_f.png"};
  UninstallPresenter presenter(fake, fake, false);
  EXPECT_EQ(presenter.Run(), kNotAllRemoved);
  // The rest goes; what stays is named with the reason, and the user is
  // told to try again.
  EXPECT_EQ(fake.log,
            (Log{kAsk, "remove " + kPlugins + "Markolin.dgxpi", "remove " + kViewer + "Tarni.bin",
                 "not removed " + kViewer + "Markolin.dll", "remove " + kViewer + "Lokamir.exe", "remove " + kLink,
                 "error: Не удалось удалить файл \"" + kViewer + "Markolin.dll\". Отказано в доступе.\n"
                 "Не удалось удалить файл \"" + kViewer + "point_f.png\". Нарушение совместного доступа.\n"
                 "Программа TarniGPS удалена не полностью. Закройте программы, которые могут использовать эти "
                 "файлы, и запустите удаление ещё раз."}));
  EXPECT_TRUE(fake.files.count(kOwn));

  // The second try removes what is left.
  fake.unremovable.clear();
  // The same presenter runs again, so nothing from the first run, such as its list of failures,
  // may carry over.
  fake.unreadable.clear();
  fake.log.clear();
  fake.answers = {true};
  EXPECT_EQ(presenter.Run(), kRemoved);
  // Items removed the first time are passed over without a word, and the question is asked anew.
  EXPECT_EQ(fake.log, (Log{kAsk, "remove " + kViewer + "Markolin.dll", "remove " + kViewer + "point_f.png",
                           "remove entry", "self and folder", std::string("info: ") + kRemovedText}));
}

TEST(UninstallerFlow, EntryThatCannotBeRemovedKeepsTheUninstaller) {
  Fake fake;
  fake.entryRemovable = false;
  fake.answers = {true};
  UninstallPresenter presenter(fake, fake, false);
  EXPECT_EQ(presenter.Run(), kNotAllRemoved);
  Log expected = Concat({kAsk}, Removal());
  // Replaces "self and folder", the last line of a full removal. The files are gone by then, but
  // the uninstaller must stay, because the entry that is left still leads to it.
  expected.back() = "error: Не удалось удалить программу TarniGPS из списка установленных программ. "
                    "Отказано в доступе.";
  EXPECT_EQ(fake.log, expected);
}

TEST(UninstallerFlow, ItselfGoesOnlyWhenRecordedAndItsFolderOnlyWhenThatIsToo) {
  {
    // Run from a copy elsewhere: the recorded uninstaller is a file like
    // the others, the copy stays.
    class Elsewhere : public Fake {
      // Differs from the recorded path, so no recorded item is the running program.
      std::string OwnPath() const override { return "C:\\Users\\Оля\\Downloads\\Uninstall.exe"; }
    };
    Elsewhere elsewhere;
    UninstallPresenter presenter(elsewhere, elsewhere, true);
    EXPECT_EQ(presenter.Run(), kRemoved);
    // Being last also shows that no removal after exit was requested: the copy was never installed
    // and is not the uninstaller's to delete.
    EXPECT_EQ(elsewhere.log.back(), "remove entry");
    EXPECT_NE(std::find(elsewhere.log.begin(), elsewhere.log.end(), "remove " + kOwn), elsewhere.log.end());
    // The folder can go at once here, because the program inside it is not the one running.
    EXPECT_NE(std::find(elsewhere.log.begin(), elsewhere.log.end(), "folder " + kViewer), elsewhere.log.end());
  }
  {
    // Its folder not recorded: the uninstaller goes, the folder stays.
    Fake fake;
    std::vector<std::string> record;
    // Drops the folder's line and keeps the rest in order. A folder that the record does not name
    // was not made by the installation, as far as the uninstaller can know.
    for (const std::string& line : *fake.record)
      if (line.rfind("folder|", 0) != 0) record.push_back(line);
    fake.record = record;
    UninstallPresenter presenter(fake, fake, true);
    EXPECT_EQ(presenter.Run(), kRemoved);
    // "self" without the folder; the exact text matters, as both forms begin alike.
    EXPECT_EQ(fake.log.back(), "self");
  }
}

TEST(UninstallerCommandLine, SilentSwitchAndTheSecondStage) {
  // The largest value the number can take; a parser that goes through a narrower type would cut
  // it.
  constexpr std::uintptr_t kWidest = std::numeric_limits<std::uintptr_t>::max();
  // A switch counts only as a whole argument, in either case, so "/quietly" and "/quiet=1" are
  // ignored. The second stage needs a number above zero made of digits alone and a path that is
  // not empty; if either is wrong, `finish` stays empty. "/and-folder" means something only behind
  // those two.
  const struct {
    std::vector<std::string> arguments;
    bool silent;
    std::optional<std::uintptr_t> waitFor;
    std::string original;
    bool andFolder = false;
  } rows[] = {
      {{}, false, std::nullopt, ""},
      {{"/S"}, true, std::nullopt, ""},
      {{"/s"}, true, std::nullopt, ""},
      {{"/quiet"}, true, std::nullopt, ""},
      {{"/QUIET"}, true, std::nullopt, ""},
      {{"/quiet=1", "/quietly"}, false, std::nullopt, ""},
      {{"/silent", "-S", "S", "/and-folder"}, false, std::nullopt, ""},
      {{"/finish-removal", "1234", "C:\\P\\Uninstall.exe"}, false, 1234, "C:\\P\\Uninstall.exe"},
      {{"/finish-removal", std::to_string(kWidest), "C:\\Папка\\Uninstall.exe", "/and-folder"},
       false,
       kWidest,
       "C:\\Папка\\Uninstall.exe",
       true},
      {{"/finish-removal", "0", "C:\\P\\Uninstall.exe"}, false, std::nullopt, ""},
      {{"/finish-removal", "12a", "C:\\P\\Uninstall.exe"}, false, std::nullopt, ""},
      {{"/finish-removal", "", "C:\\P\\Uninstall.exe"}, false, std::nullopt, ""},
      {{"/finish-removal", "12", ""}, false, std::nullopt, ""},
      {{"/finish-removal", "12"}, false, std::nullopt, ""},
  };
  for (const auto& row : rows) {
    const CommandLine line = ParseCommandLine(row.arguments);
    SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments[0]);
    EXPECT_EQ(line.silent, row.silent);
    // ASSERT and not EXPECT, because the lines below dereference both values.
    ASSERT_EQ(line.finish.has_value(), row.waitFor.has_value());
    if (line.finish) {
      EXPECT_EQ(line.finish->waitFor, *row.waitFor);
      EXPECT_EQ(line.finish->original, row.original);
      EXPECT_EQ(line.finish->andFolder, row.andFolder);
    }
  }
}

// Deployment tools read these numbers: Windows Installer's own where one
// means the same.
TEST(UninstallerExitCodes, AreTheOnesDeploymentToolsRead) {
  // The numbers are written out here on purpose of the check itself: comparing the constants with
  // each other would let a changed value pass.
  EXPECT_EQ(kRemoved, 0);
  EXPECT_EQ(kViewerRunning, 2);
  EXPECT_EQ(kDeclined, 1602);
  EXPECT_EQ(kNotAllRemoved, 1603);
  EXPECT_EQ(kNotInstalled, 1605);
  EXPECT_EQ(kAnotherRun, 1618);
  EXPECT_EQ(kRemovedAtRestart, 3010);
}

}  // namespace
