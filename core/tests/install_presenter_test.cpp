// The setup program's button flows against a recording window and machine:
// which lookups, installations, copies and messages happen, in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tarni/installer/city_list.h"
#include "tarni/installer/presenter.h"
#include "tarni/installer/run_log.h"
#include "tarni/installer/silent_run.h"
#include "tarni/installer/upgrade_check.h"
#include "tarni/sha256.h"

using namespace tarni::installer;
using namespace tarni::deployment;

namespace {

// Drives InstallerPresenter through one fake object passed as both its view and its platform, and
// compares what the presenter did with literal expected logs, texts and records. A test loads the
// fake with answers first, because lookups and in-use answers are consumed from the front as the
// presenter asks, then calls a button method and reads the log, the fake uninstall entry and the
// registry map. File contents are derived from file names, so sizes and digests can be worked out
// on both sides without real files. The entry lives on between calls, which lets a test run a
// second deployment over the first. Tests about exit codes also pass a recorder that collects the
// step reports, and the log of a whole deployment serves as the base that many tests cut short or
// edit.
constexpr const char* kMedium = "D:\\medium\\";
constexpr const char* kServer = "C:\\Program Files\\2GIS\\grym.exe";
constexpr const char* kViewerFolder = "C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\";
constexpr const char* kShortcut = "C:\\Users\\Оля\\Desktop\\TarniGPS.lnk";
constexpr const char* kUninstallerFolder = "C:\\Program Files\\TarniGPS\\";

// A folder as Program Files' own are: owned by TrustedInstaller, changed by
// administrators, read and run by users.
FolderRights ProtectedFolder(const std::string& path) {
  // The folder tests start from this value and spoil one thing at a time: an added kDelete grant
  // for SidKind::Other, or a changed owner. It must therefore stay acceptable to the presenter as
  // it is, or those tests would be refused for the wrong reason.
  return {path,
          true,
          false,
          SidKind::TrustedInstaller,
          {{SidKind::TrustedInstaller, 0x1F01FF}, {SidKind::Administrators, 0x1F01FF}, {SidKind::Other, 0x1200A9}}};
}

// Window and machine in one: every call that changes something is written
// to one log, so that the tests see the order across both.
class Fake : public InstallerView, public InstallerPlatform {
 public:
  std::vector<std::string> log;
  std::vector<LookupResult> lookups;  // answered in turn; then NotInstalled
  // Returned by InstallPackage when the payload check lets the package through. A refused package
  // gets an outcome built on the spot instead, so this value plays no part there.
  InstallOutcome installOutcome{ExitKind::Success, {true, 0, "C:\\Temp\\shell.log"}};
  // Copied into closing by InstallPackage, so Closing() answers false until an installation has
  // run.
  bool closingAfterInstall = false;
  std::set<std::string> failingCopies;  // destinations
  std::set<std::string> failingGrants;  // destinations whose grant fails
  bool shortcutSaved = true;
  std::optional<ShortcutRefusal> shortcutRefused;  // the desktop folder is refused so
  // The uninstall entry: its values by name, or none.
  std::optional<std::map<std::string, EntryValue>> entry;
  std::optional<std::string> entryError;  // writing the entry fails so
  bool shellStarts = true;              // whether the desktop's shell starts the shell
  std::set<std::string> takenSchemes;   // link schemes someone holds
  std::set<std::string> failingKeys;    // registry keys that cannot be written
  // Values are kept by the last write to a key. Tests of refused deployments check that this map
  // is still empty.
  std::map<std::string, std::vector<RegistryValue>> registry;  // keys written, by path
  // Programs using the deployment's files, answered in turn; then none.
  std::vector<std::vector<std::string>> users;
  bool retry = true;  // the answer to a Retry/Cancel question
  // An empty string stands for a machine whose Program Files folder cannot be determined.
  std::string programFiles = "C:\\Program Files";
  std::map<std::string, MadeFolder> existingFolders;              // a folder found (or failing) instead of made
  std::map<std::string, std::vector<FolderRights>> folderRights;  // else each folder as ProtectedFolder
  // The payload list the program carries: the medium as made; what a file
  // of the medium holds now where it was changed since (by full path).
  std::optional<PayloadList> payload = MediumList();
  std::map<std::string, std::string> changedFiles;
  std::string selectAllCaption, packageName;
  bool ticked[kInstallerCityCount] = {};
  // A depth, raised by BlockInput and lowered by UnblockInput. Installation and start lines get
  // the suffix " (blocked)" while it is not zero, so a comparison of logs also proves that the
  // window was blocked at that moment.
  int blocked = 0;

  // View.
  void ShowMessage(const std::string& text, MessageIcon icon) override {
    // The icon becomes the line's prefix, and anything that is neither Error nor Warning becomes
    // "message: ". ErrorText and MessageText build the same prefixes, and the report test finds
    // window messages by them, so all of these must change together.
    log.push_back((icon == MessageIcon::Error ? "error: " : icon == MessageIcon::Warning ? "warning: " : "message: ") +
                  text);
  }
  // The answer is the same for each question. A retry loop still ends, because ProgramsUsing takes
  // one answer off its queue per call and reports nobody once the queue is empty.
  bool AskRetry(const std::string& text) override {
    log.push_back("ask: " + text);
    return retry;
  }
  void SetSelectAllCaption(const std::string& text) override { selectAllCaption = text; }
  void SetCityTicked(std::size_t index, bool value) override { ticked[index] = value; }
  bool AnyCityTicked() const override {
    for (bool t : ticked)
      if (t) return true;
    return false;
  }
  void SetShellPackageName(const std::string& name) override { packageName = name; }
  void BlockInput() override {
    ++blocked;
    log.push_back("block");
  }
  void UnblockInput() override {
    --blocked;
    log.push_back("unblock");
  }
  void ShowWaitCursor() override { log.push_back("wait cursor"); }
  void RestoreCursor() override { log.push_back("cursor back"); }

  // Machine.
  std::string InstallerFolder() const override { return kMedium; }
  // Takes the front answer off the queue. With the queue empty it gives a default LookupResult,
  // the same as kNotInstalled, so a test that lists too few answers sees a machine without a shell
  // rather than a crash.
  LookupResult LookUpShell() override {
    log.push_back("lookup");
    if (lookups.empty()) return {};
    LookupResult r = lookups.front();
    lookups.erase(lookups.begin());
    return r;
  }
  std::optional<PayloadList> PayloadFiles() override { return payload; }
  // Leaves no line in the log, so the check before a deployment is visible only through its
  // consequences. Size and digest come from Now, which means a path in changedFiles is seen as
  // changed: point_f.png normally gives 11 characters three times, 33 bytes.
  DigestResult ReadDigest(const std::string& path) override {
    const std::string content = Now(path);
    return {std::nullopt, content.size(), tarni::Sha256Hex(content)};
  }
  // A null listed skips the payload check. With a listed file the size and digest held now must
  // match it; otherwise the line is "refused" in place of "install", installOutcome is not used
  // and closing keeps its value.
  InstallOutcome InstallPackage(const std::string& path, const PayloadFile* listed) override {
    if (listed && CheckPayloadFile(listed, Now(path).size(), tarni::Sha256Hex(Now(path))) != PayloadVerdict::Listed) {
      log.push_back("refused " + path);
      return {ExitKind::Failure, {}, PayloadRefusedMessage(path, PayloadVerdict::Changed)};
    }
    log.push_back("install " + path + (blocked ? " (blocked)" : ""));
    // Set during the call, as if the user had closed the window while the package was running. The
    // presenter can see it as soon as this returns.
    closing = closingAfterInstall;
    return installOutcome;
  }
  bool Closing() const override { return closing; }
  bool StartShell(const std::string& path) override {
    log.push_back("start " + path + (blocked ? " (blocked)" : ""));
    return shellStarts;
  }
  void StartCityPass() override { log.push_back("pass start"); }
  void CancelCityPass() override { log.push_back("pass cancel"); }
  std::string ProgramFilesFolder() const override { return programFiles; }
  // A path without an entry in existingFolders yields a default MadeFolder, meaning that the
  // folder was made just now. The request is logged in either case, so a failed attempt still
  // appears in the expected logs.
  MadeFolder MakeFolder(const std::string& path) override {
    log.push_back("folder " + path);
    const auto found = existingFolders.find(path);
    return found == existingFolders.end() ? MadeFolder{} : found->second;
  }
  // The withParents flag changes the log line alone, not the answer: what a test put in
  // folderRights is returned as given, otherwise a single protected folder. Expected lines without
  // " and above" thus pin down that the presenter asked about the one folder.
  std::vector<FolderRights> ReadFolderRights(const std::string& path, bool withParents) override {
    log.push_back("rights " + path + (withParents ? " and above" : ""));
    const auto found = folderRights.find(path);
    if (found != folderRights.end()) return found->second;
    return {ProtectedFolder(path)};
  }
  // The order of the checks matters. A destination in failingCopies fails first, then the source
  // is compared with its listed size and digest, and a failing grant is added last to a result
  // that otherwise succeeded. The line is logged before any of this, so a failed copy is still the
  // last copy in the log.
  CopyResult CopyWithTime(const std::string& source, const std::string& destination, bool usersMayWrite,
                          const PayloadFile& listed) override {
    log.push_back("copy " + source + " -> " + destination + (usersMayWrite ? " (users may write)" : ""));
    CopyResult result;
    if (failingCopies.count(destination)) return {"Cannot create file \"" + destination + "\". Denied"};
    result.size = Now(source).size();
    result.sha256 = tarni::Sha256Hex(Now(source));
    // As the copy's source handle reads it, before it takes the destination's place.
    if (CheckPayloadFile(&listed, result.size, result.sha256) != PayloadVerdict::Listed)
      return {PayloadRefusedMessage(source, PayloadVerdict::Changed)};
    // Goes into its own field and leaves the copy's error unset, which lets the deployment carry
    // on and report the grant later.
    if (failingGrants.count(destination)) result.grantError = "Access denied.";
    return result;
  }
  // Gives one of three results: refused with a reason, saved with the link's path, or neither. A
  // refusal wins over shortcutSaved, so a test needs to set just shortcutRefused.
  ShortcutResult SaveDesktopShortcut(const std::string& target) override {
    log.push_back("shortcut " + target);
    if (shortcutRefused) return {.refused = shortcutRefused};
    return {.path = shortcutSaved ? std::optional<std::string>(kShortcut) : std::nullopt};
  }
  bool SchemeRegistered(const std::string& scheme) override {
    log.push_back("scheme " + scheme + "?");
    return takenSchemes.count(scheme) > 0;
  }
  // The values are stored before the failure is decided, so a key in failingKeys still shows up in
  // the log and in the registry map.
  bool WriteRegistryKey(const RegistryWrite& write) override {
    log.push_back("registry " + write.key);
    registry[write.key] = write.values;
    return !failingKeys.count(write.key);
  }
  // Keeps two cases apart: nullopt means there is no uninstall entry, while an empty list means an
  // entry exists without a record value.
  std::optional<std::vector<std::string>> ReadUninstallRecord() override {
    log.push_back("read entry");
    if (!entry) return std::nullopt;
    const auto record = entry->find(kRecordValue);
    return record == entry->end() ? std::vector<std::string>{} : record->second.list;
  }
  // A configured error comes first, before presence is looked at. With onlyIfPresent and no entry
  // the call fails and creates nothing; without the flag a missing entry is created.
  std::optional<std::string> WriteUninstallEntry(const std::vector<EntryValue>& values, bool onlyIfPresent) override {
    log.push_back(onlyIfPresent ? "write entry if present" : "write entry");
    if (entryError) return entryError;
    if (onlyIfPresent && !entry) return "no entry";
    if (!entry) entry.emplace();
    // Merges by name, so values already in the entry and not among those written stay as they
    // were. The test of a stopped deployment relies on this to see the earlier UninstallString
    // survive.
    for (const EntryValue& value : values) (*entry)[value.name] = value;
    return std::nullopt;
  }
  // Not logged, so the version check leaves no trace in an expected log. An entry without a
  // version value answers nullopt, just like no entry at all.
  std::optional<std::string> InstalledVersion() override {
    if (!entry || !entry->count(kVersionValue)) return std::nullopt;
    return entry->at(kVersionValue).text;
  }
  // Logs the number of files asked about, not their names: the six files of a whole deployment
  // give "in use? 6 files". Each call uses up one list from the front of the queue.
  std::vector<std::string> ProgramsUsing(const std::vector<std::string>& files) override {
    log.push_back("in use? " + std::to_string(files.size()) + " files");
    if (users.empty()) return {};
    std::vector<std::string> found = users.front();
    users.erase(users.begin());
    return found;
  }
  // Fixed, so that the InstallDate value of the entry can be compared literally.
  std::string Today() const override { return "20240521"; }
  // What a medium's file holds: its name, repeated.
  static std::string Content(const std::string& source) {
    // Uses the part after the last backslash. Without a backslash find_last_of gives npos, and
    // adding 1 wraps to 0, so the whole string is the name. A relative name in the payload list
    // and the full path on the medium therefore have equal contents, which is what makes an
    // unchanged medium pass the check.
    const std::string name = source.substr(source.find_last_of('\\') + 1);
    return name + name + name;
  }
  // The one place that decides what a file holds at this moment; the digest check, the
  // installation and the copy all read through it. A test can change a file between two of these
  // steps by adding to changedFiles.
  std::string Now(const std::string& path) const {
    const auto changed = changedFiles.find(path);
    return changed == changedFiles.end() ? Content(path) : changed->second;
  }
  // The list the sealing step writes for the medium: the shell package and
  // the deployment's sources.
  static PayloadList MediumList() {
    // The order is relied on elsewhere: the shell package is at index 0 and the deployment's
    // sources follow in the order of CopyList. Tests erase the first element to drop the package
    // and the element at index 3 to drop Markolin.dll.
    PayloadList list;
    std::vector<std::string> names{kPayloadShellPackage};
    for (const CopyStep& step : CopyList()) names.push_back(std::string(kPayloadSourceFolder) + step.file);
    for (const std::string& name : names) list.push_back({name, Content(name).size(), tarni::Sha256Hex(Content(name))});
    return list;
  }

  bool closing = false;
};

const LookupResult kInstalled{LookupOutcome::Installed, kServer};
const LookupResult kWrongType{LookupOutcome::WrongType, {}};
// Default-made, and so equal to what the fake answers once its queue is empty.
const LookupResult kNotInstalled{};

using Log = std::vector<std::string>;

std::string ErrorText(const std::string& text) { return "error: " + text; }
std::string MessageText(const std::string& text) { return "message: " + text; }

// --- shell button ------------------------------------------------------

TEST(InstallerShellButton, InstallsFromTheMediumThenStartsTheShellWhileBlocked) {
  Fake fake;
  // The first answer lets the installation begin, and the second is what the presenter finds
  // afterwards and starts.
  fake.lookups = {kNotInstalled, kInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.InstallShell();
  EXPECT_EQ(fake.log, (Log{"lookup", "block", "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)",
                           "lookup", "start " + std::string(kServer) + " (blocked)", "unblock"}));
}

TEST(InstallerShellButton, ShellNotStartedAsTheDesktopUserIsOnlyNamed) {
  // Never started with the installer's rights: the user is told where it is.
  Fake fake;
  fake.lookups = {kNotInstalled, kInstalled};
  fake.shellStarts = false;
  InstallerPresenter presenter(fake, fake);
  presenter.InstallShell();
  // The start is attempted once and its failure leads to a message with the path, shown before the
  // window is unblocked. No second start line may appear.
  EXPECT_EQ(fake.log, (Log{"lookup", "block", "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)", "lookup",
                           "start " + std::string(kServer) + " (blocked)",
                           MessageText("Оболочка ДубльГИС установлена. Запустите её: " + std::string(kServer)),
                           "unblock"}));
}

TEST(InstallerShellButton, ChosenPackageIsInstalledAndItsNameShown) {
  Fake fake;
  // The lookup after the installation finds no shell, so the expected log goes from that lookup
  // straight to "unblock", with neither a start nor a message.
  fake.lookups = {kNotInstalled, kNotInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.ChooseShellPackage("E:\\other\\Shell 4.msi");
  EXPECT_EQ(fake.packageName, "Shell 4.msi");
  EXPECT_EQ(presenter.ShellPackagePath(), "E:\\other\\Shell 4.msi");
  presenter.InstallShell();
  EXPECT_EQ(fake.log,
            (Log{"lookup", "block", "install E:\\other\\Shell 4.msi (blocked)", "lookup", "unblock"}));
}

// Before the installation: an installed shell or a broken registration ends
// the flow with its message, without installing.
TEST(InstallerShellButton, NothingInstalledWhenTheLookupBeforeSaysSo) {
  // Neither row reaches "block": both end after the single lookup. An installed shell gets a plain
  // message, while a broken registration is an error.
  const struct {
    LookupResult before;
    std::string message;
  } rows[] = {
      {kInstalled, MessageText("Оболочка уже установлена")},
      {kWrongType, ErrorText(WrongTypeMessage())},
  };
  for (const auto& row : rows) {
    Fake fake;
    fake.lookups = {row.before};
    InstallerPresenter presenter(fake, fake);
    presenter.InstallShell();
    EXPECT_EQ(fake.log, (Log{"lookup", row.message})) << row.message;
  }
}

// After the installation, by its outcome and the second lookup.
TEST(InstallerShellButton, OutcomeAndLookupAfterDecideMessageAndStart) {
  // Supplies the text expected in the Failure row. Its code and log path must equal the row's
  // default code of 1603 and the path passed to the fake, or the two messages would differ.
  const RunOutcome run{true, 1603, "C:\\Temp\\shell.log"};
  const std::string start = "start " + std::string(kServer) + " (blocked)";
  const struct {
    ExitKind kind;
    LookupResult after;
    Log tail;  // after the installation
    // Rows that leave the code out run with 1603 even when their kind is Success, Cancelled or
    // Busy. Their expected tails contain no failure text, which shows that the kind, not the code,
    // picks the path there.
    std::uint32_t code = 1603;
  } rows[] = {
      {ExitKind::Failure, kInstalled, {ErrorText(ShellFailureMessage(run)), "unblock"}},
      // 3010 and 1641: installed, started, and the restart said once.
      {ExitKind::Success, kInstalled, {"lookup", start, MessageText(kRestartNeededText), "unblock"}, 3010},
      {ExitKind::Success, kInstalled, {"lookup", start, MessageText(kRestartNeededText), "unblock"}, 1641},
      {ExitKind::Success, kInstalled, {"lookup", start, "unblock"}, 0},
      {ExitKind::Success, kWrongType, {"lookup", ErrorText(WrongTypeMessage()), "unblock"}},
      {ExitKind::Success, kNotInstalled, {"lookup", "unblock"}},
      // A cancelled or busy run may still have left a shell in place.
      {ExitKind::Cancelled, kInstalled, {"lookup", start, "unblock"}},
      {ExitKind::Busy, kNotInstalled, {"lookup", "unblock"}},
  };
  for (const auto& row : rows) {
    Fake fake;
    // The second answer stays unused in the Failure row, where the presenter reports the failure
    // without looking again. This is why that tail has no "lookup" although the row names an
    // installed shell.
    fake.lookups = {kNotInstalled, row.after};
    fake.installOutcome = {row.kind, {true, row.code, run.logPath}};
    InstallerPresenter presenter(fake, fake);
    presenter.InstallShell();
    Log expected{"lookup", "block", "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)"};
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_EQ(fake.log, expected) << static_cast<int>(row.kind);
  }
}

TEST(InstallerShellButton, WindowClosedDuringTheInstallationEndsTheFlowQuietly) {
  Fake fake;
  fake.lookups = {kNotInstalled, kInstalled};
  fake.closingAfterInstall = true;
  // A failure would normally show an error. With the window closing, the log has to end with
  // "unblock" alone: no message to a window that is going away, no second lookup and no start.
  fake.installOutcome.kind = ExitKind::Failure;
  InstallerPresenter presenter(fake, fake);
  presenter.InstallShell();
  EXPECT_EQ(fake.log,
            (Log{"lookup", "block", "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)", "unblock"}));
}

// --- bases buttons and select-all ----------------------------------------

TEST(InstallerBasesButton, StartsThePassOnlyWithShellAndATickedBox) {
  // The rows cross the shell's state with the ticked box. Each expects exactly two lines, so a
  // refused press must not also start the pass.
  const struct {
    LookupResult shell;
    bool tick;
    std::string outcome;
  } rows[] = {
      {kInstalled, true, "pass start"},
      {kInstalled, false, MessageText("Не выбран ни один город")},
      {kNotInstalled, true, MessageText("Установите сначала оболочку")},
      {kWrongType, true, ErrorText(WrongTypeMessage())},
  };
  for (const auto& row : rows) {
    Fake fake;
    fake.lookups = {row.shell};
    // One box is enough for AnyCityTicked, and the index just has to stay below
    // kInstallerCityCount.
    fake.ticked[21] = row.tick;
    InstallerPresenter presenter(fake, fake);
    presenter.InstallCities();
    EXPECT_EQ(fake.log, (Log{"lookup", row.outcome})) << row.outcome;
  }
}

TEST(InstallerBasesButton, CancelAsksTheWorkerWithoutALookup) {
  Fake fake;
  InstallerPresenter presenter(fake, fake);
  presenter.CancelCities();
  EXPECT_EQ(fake.log, (Log{"pass cancel"}));
}

TEST(InstallerSelectAll, TicksAllThenUnticksAllTurningTheCaption) {
  Fake fake;
  // Begins with a partial selection. The first press has to tick all boxes, not turn each one
  // over, which would leave box 3 empty; the second press clears them all.
  fake.ticked[3] = true;
  InstallerPresenter presenter(fake, fake);
  presenter.SelectAllCities();
  EXPECT_EQ(fake.selectAllCaption, "Отменить выбор");
  for (bool t : fake.ticked) EXPECT_TRUE(t);
  presenter.SelectAllCities();
  EXPECT_EQ(fake.selectAllCaption, "Выбрать все города");
  for (bool t : fake.ticked) EXPECT_FALSE(t);
}

// --- viewer button -----------------------------------------------------------

Log DeploymentLog() {
  // The complete log of an undisturbed deployment with the shell installed, no program using the
  // files, the geo scheme free and no entry yet. Other tests depend on its layout: they insert
  // after the first line, replace the last one, or cut it after a copy. A new step in the
  // presenter must be added here at its exact place.
  const std::string source = std::string(kMedium) + "ZERIrededez\\";
  const std::string viewer = kViewerFolder;
  return {"lookup",
          "in use? 6 files",
          std::string("folder ") + kUninstallerFolder,
          "wait cursor",
          "copy " + source + "Markolin.dgxpi -> C:\\Program Files\\2GIS\\Plugins\\Markolin.dgxpi",
          "folder " + viewer,
          "copy " + source + "Tarni.bin -> " + viewer + "Tarni.bin (users may write)",
          "copy " + source + "Markolin.dll -> " + viewer + "Markolin.dll",
          "copy " + source + "Lokamir.exe -> " + viewer + "Lokamir.exe",
          "copy " + source + "point_f.png -> " + viewer + "point_f.png",
          "copy " + source + "Uninstall.exe -> " + kUninstallerFolder + "Uninstall.exe",
          "shortcut " + viewer + "Lokamir.exe",
          "scheme geo?",
          "registry Software\\Classes\\TarniGPS.Position",
          "registry Software\\Classes\\TarniGPS.Position\\DefaultIcon",
          "registry Software\\Classes\\TarniGPS.Position\\shell\\open\\command",
          "registry Software\\TarniGPS\\Capabilities",
          "registry Software\\TarniGPS\\Capabilities\\FileAssociations",
          "registry Software\\TarniGPS\\Capabilities\\URLAssociations",
          "registry Software\\RegisteredApplications",
          "registry Software\\Classes\\.gpx\\OpenWithProgids",
          "registry Software\\Classes\\.kml\\OpenWithProgids",
          "registry Software\\Classes\\geo",
          "registry Software\\Classes\\geo\\DefaultIcon",
          "registry Software\\Classes\\geo\\shell\\open\\command",
          "read entry",
          "write entry",
          "cursor back",
          MessageText("Программа GPS навигации установлена")};
}

TEST(InstallerViewerButton, CopiesInOrderMakesTheFolderAfterTheDescriptorAndGrantsTheHandoffFile) {
  Fake fake;
  // One lookup is enough, since a deployment asks for the shell once, at the beginning.
  fake.lookups = {kInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  EXPECT_EQ(fake.log, DeploymentLog());
}

TEST(InstallerViewerButton, FailedCopyStopsWithItsErrorAndNoShortcut) {
  // Each copy in turn fails: what came before it stays done, nothing after
  // it happens, the cursor is back before the error shows.
  const Log full = DeploymentLog();
  // Walks the whole log but acts on its copy lines alone. The first of them is at index 4, so
  // there the expected log is five lines of the full one plus three closing lines, eight in all.
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i].rfind("copy ", 0) != 0) continue;
    // Cuts the destination out of the log line: the 4 skips the length of " -> ", and the next
    // line drops " (users may write)" where present. Without that suffix find gives npos and the
    // whole text is kept.
    std::string destination = full[i].substr(full[i].find(" -> ") + 4);
    destination = destination.substr(0, destination.find(" ("));
    Fake fake;
    fake.lookups = {kInstalled};
    fake.failingCopies = {destination};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    // The extra 1 keeps the failing copy itself, because the fake logs a copy before it fails it.
    Log expected(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    expected.push_back("read entry");  // and no entry to update
    expected.push_back("cursor back");
    expected.push_back(ErrorText("Cannot create file \"" + destination + "\". Denied"));
    EXPECT_EQ(fake.log, expected) << destination;
  }
}

TEST(InstallerViewerButton, FailedGrantIsReportedOnceTheDeploymentHasEnded) {
  const std::string handoff = std::string(kViewerFolder) + "Tarni.bin";
  // Built with the same function the presenter's text has to match; the literal wording is checked
  // separately at the end of this test.
  const std::string warning = "warning: " + UsersGrantFailedMessage(handoff, "Access denied.");
  {
    // The deployment goes on and succeeds; the grant's failure follows.
    Fake fake;
    fake.lookups = {kInstalled};
    fake.failingGrants = {handoff};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    Log expected = DeploymentLog();
    expected.push_back(warning);
    EXPECT_EQ(fake.log, expected);
  }
  {
    // A later copy fails: its error, then the grant's failure.
    Fake fake;
    fake.lookups = {kInstalled};
    fake.failingGrants = {handoff};
    fake.failingCopies = {std::string(kViewerFolder) + "Lokamir.exe"};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    // Guards the access to the last but one line below, which would go out of range on a shorter
    // log.
    ASSERT_GE(fake.log.size(), 2u);
    EXPECT_EQ(fake.log.back(), warning);
    EXPECT_EQ(0u, fake.log[fake.log.size() - 2].rfind("error: Cannot create file", 0)) << fake.log[fake.log.size() - 2];
  }
  EXPECT_EQ("Не удалось разрешить пользователям запись в файл \"C:\\T\\Tarni.bin\". Access denied.\n"
            "Пользователи без прав администратора не смогут показать карту.",
            UsersGrantFailedMessage("C:\\T\\Tarni.bin", "Access denied."));
}

TEST(InstallerViewerButton, NothingCopiedWithoutAShell) {
  const struct {
    LookupResult shell;
    std::string message;
  } rows[] = {
      {kNotInstalled, MessageText("Установите сначала оболочку 2GIS")},
      {kWrongType, ErrorText(WrongTypeMessage())},
  };
  for (const auto& row : rows) {
    Fake fake;
    fake.lookups = {row.shell};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    EXPECT_EQ(fake.log, (Log{"lookup", row.message})) << row.message;
  }
}

TEST(InstallerDeploymentPlan, ViewerFolderComesBeforeItsFirstCopyOnly) {
  // The shell's path decides where the viewer folder lies and the third argument where the
  // uninstaller goes. The plan is examined directly here, without a presenter or a fake.
  DeploymentFolders folders = MakeDeploymentFolders("D:\\", "C:\\S\\s.exe", "C:\\Program Files");
  const std::vector<DeploymentAction> plan = DeploymentPlan(folders);
  int folderActions = 0;
  bool copiedIntoViewer = false;
  for (const DeploymentAction& a : plan) {
    // The plan may create the viewer folder and nothing else. The uninstaller's folder is made by
    // the presenter before the plan runs, so a second CreateFolder action fails this test by its
    // destination and by the count.
    if (a.kind == DeploymentAction::Kind::CreateFolder) {
      EXPECT_EQ(a.destination, folders.viewer);
      EXPECT_FALSE(copiedIntoViewer);
      ++folderActions;
    } else if (a.destination.rfind(folders.viewer, 0) == 0) {
      // The prefix test rfind(folder, 0) == 0 selects actions that write into the viewer folder.
      // The descriptor goes one level higher and is not held to this order.
      EXPECT_EQ(folderActions, 1) << a.destination;
      copiedIntoViewer = true;
    }
  }
  // Together with the check after it, keeps the loop from passing on an empty plan or on one that
  // copies nothing into the viewer folder.
  EXPECT_EQ(folderActions, 1);
  EXPECT_TRUE(copiedIntoViewer);
  // The uninstaller alone goes into its own folder, made before the plan.
  EXPECT_EQ(plan.back().destination, "C:\\Program Files\\TarniGPS\\Uninstall.exe");
}

// --- uninstall entry -------------------------------------------------------

std::string FileLine(const std::string& path, const std::string& name) {
  // The fields are the kind, the destination path, the size in bytes and the SHA-256 digest in
  // hex, separated by bars. Uninstall.exe has 13 characters, so its line carries the size 39.
  const std::string content = Fake::Content(name);
  return "file|" + path + "|" + std::to_string(content.size()) + "|" + tarni::Sha256Hex(content);
}

// What the entry covers after a deployment into kViewerFolder, in the order
// written: every copy but the handoff file with its size and digest, the
// handoff file whatever it will hold, the folder made, the shortcut with
// the viewer it points at.
std::vector<std::string> DeployedRecord() {
  const std::string viewer = kViewerFolder;
  return {std::string("folder|") + kUninstallerFolder,
          FileLine("C:\\Program Files\\2GIS\\Plugins\\Markolin.dgxpi", "Markolin.dgxpi"),
          "folder|" + viewer,
          "rewritten|" + viewer + "Tarni.bin",
          FileLine(viewer + "Markolin.dll", "Markolin.dll"),
          FileLine(viewer + "Lokamir.exe", "Lokamir.exe"),
          FileLine(viewer + "point_f.png", "point_f.png"),
          FileLine(kUninstallerFolder + std::string("Uninstall.exe"), "Uninstall.exe"),
          std::string("shortcut|") + kShortcut + "|" + viewer + "Lokamir.exe",
          "regkey|HKLM\\Software\\Classes\\TarniGPS.Position|",
          "regkey|HKLM\\Software\\TarniGPS|",
          "regvalue|HKLM\\Software\\RegisteredApplications|TarniGPS",
          "regvalue|HKLM\\Software\\Classes\\.gpx\\OpenWithProgids|TarniGPS.Position",
          "regvalue|HKLM\\Software\\Classes\\.kml\\OpenWithProgids|TarniGPS.Position",
          "regkey|HKLM\\Software\\Classes\\geo|\"" + viewer + "Lokamir.exe\" \"%1\""};
}

TEST(InstallerUninstallEntry, RegistersEverythingTheDeploymentWrote) {
  Fake fake;
  fake.lookups = {kInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  ASSERT_TRUE(fake.entry);
  // Adds up all six files, including Tarni.bin, whose record line has no size. The names have 14,
  // 9, 12, 11, 11 and 13 characters, 70 in total, so the entry is expected to state 210 bytes.
  std::uint64_t bytes = 0;
  for (const char* name : {"Markolin.dgxpi", "Tarni.bin", "Markolin.dll", "Lokamir.exe", "point_f.png", "Uninstall.exe"})
    bytes += Fake::Content(name).size();
  std::vector<EntryValue> expected = UninstallEntryValues(
      {ProductVersion(), kViewerFolder, bytes, ParseRecord(DeployedRecord()), "20240521", kUninstallerFolder});
  // Equal counts plus the comparison by name below rule out both a missing value and an extra one.
  ASSERT_EQ(fake.entry->size(), expected.size());
  for (const EntryValue& value : expected) EXPECT_EQ(fake.entry->at(value.name), value) << value.name;
  EXPECT_EQ(fake.entry->at(kRecordValue).list, DeployedRecord());
}

TEST(InstallerUninstallEntry, ShortcutNotSavedIsNotRecorded) {
  Fake fake;
  fake.lookups = {kInstalled};
  fake.shortcutSaved = false;
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  std::vector<std::string> expected = DeployedRecord();
  // Removes the single shortcut line from the expected record. The rest must be unchanged, so a
  // shortcut that could not be saved does not disturb the other items.
  expected.erase(std::find_if(expected.begin(), expected.end(),
                              [](const std::string& line) { return line.rfind("shortcut|", 0) == 0; }));
  EXPECT_EQ(fake.entry->at(kRecordValue).list, expected);
}

TEST(InstallerUninstallEntry, SecondDeploymentUpdatesTheOneEntry) {
  // An earlier deployment into another shell folder, and one here with
  // other contents: the items of the other folder stay covered, those here
  // are listed once, with what this deployment wrote.
  const std::string viewer = kViewerFolder;
  // Each line tries one merge rule. The first two name another folder and stay. LOKAMIR.EXE in
  // capitals is the same file as Lokamir.exe, so its old line gives way, as do the lines for
  // Tarni.bin and for the same link. The last line has no known kind and is dropped.
  const std::vector<std::string> earlier = {
      "file|D:\\Old Shell\\Plugins\\Markolin.dgxpi|3|" + std::string(64, 'a'),
      "folder|D:\\Old Shell\\Plugins\\Tarni Ostrel\\",
      "file|" + viewer + "LOKAMIR.EXE|9|" + std::string(64, 'b'),
      "rewritten|" + viewer + "Tarni.bin",
      std::string("shortcut|") + kShortcut + "|D:\\Old Shell\\Plugins\\Tarni Ostrel\\Lokamir.exe",
      "a line of a later version"};
  Fake fake;
  // Two answers, because the test presses the button twice and each deployment looks the shell up
  // once.
  fake.lookups = {kInstalled, kInstalled};
  fake.entry.emplace();
  (*fake.entry)[kRecordValue] = {.name = kRecordValue, .type = EntryValue::Type::TextList, .list = earlier};
  (*fake.entry)["DisplayName"] = {.name = "DisplayName", .text = "TarniGPS 0.9"};
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  // Lines kept from the earlier record come first, followed by those of the new deployment in the
  // order written.
  std::vector<std::string> expected = {earlier[0], earlier[1]};
  for (const std::string& line : DeployedRecord()) expected.push_back(line);
  EXPECT_EQ(fake.entry->at(kRecordValue).list, expected);
  EXPECT_EQ(fake.entry->at("DisplayName").text, std::string("TarniGPS ") + ProductVersion());

  // Deploying again over the merged record must give the same list, with no item doubled and none
  // lost.
  presenter.DeployViewer();
  EXPECT_EQ(fake.entry->at(kRecordValue).list, expected) << "a deployment over itself changed the record";
}

TEST(InstallerUninstallEntry, DeploymentThatStopsUpdatesOnlyAnExistingRecord) {
  const std::string viewer = kViewerFolder;
  const std::string dll = viewer + "Markolin.dll";
  {
    // No entry yet: nothing to name an uninstaller in; nothing is registered.
    Fake fake;
    fake.lookups = {kInstalled};
    fake.failingCopies = {viewer + "point_f.png"};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    // Five of the six files may already have been tried by now, but a first deployment that stops
    // must not create an entry.
    EXPECT_FALSE(fake.entry);
  }
  {
    // An earlier entry: the files replaced before the failure are recorded
    // as they are now, its other values stay.
    Fake fake;
    fake.lookups = {kInstalled};
    fake.failingCopies = {viewer + "point_f.png"};
    fake.entry.emplace();
    (*fake.entry)[kRecordValue] = {.name = kRecordValue,
                                   .type = EntryValue::Type::TextList,
                                   .list = {"file|" + dll + "|1|" + std::string(64, 'c'),
                                            "file|" + viewer + "point_f.png|2|" + std::string(64, 'd')}};
    (*fake.entry)["UninstallString"] = {.name = "UninstallString", .text = "\"earlier\""};
    InstallerPresenter presenter(fake, fake);
    presenter.DeployViewer();
    // The old point_f.png line keeps its digest and moves to the front, since this run did not
    // replace that file. The old Markolin.dll line is gone: record[4] describes the file now in
    // place. The uninstaller, the shortcut and the registration come after the failure, so their
    // lines are absent.
    const std::vector<std::string> record = DeployedRecord();
    EXPECT_EQ(fake.entry->at(kRecordValue).list,
              (std::vector<std::string>{"file|" + viewer + "point_f.png|2|" + std::string(64, 'd'), record[0],
                                        record[1], record[2], record[3], record[4], record[5]}));
    EXPECT_EQ(fake.entry->at("UninstallString").text, "\"earlier\"");
    EXPECT_EQ(fake.log.back(), ErrorText("Cannot create file \"" + viewer + "point_f.png\". Denied"));
    // The flag makes the write depend on an entry being there, so a stopped deployment can update
    // one but not bring one into being.
    EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), "write entry if present"), fake.log.end());
  }
}

TEST(InstallerUninstallEntry, EntryThatCannotBeWrittenIsReportedLast) {
  Fake fake;
  fake.lookups = {kInstalled};
  fake.failingGrants = {std::string(kViewerFolder) + "Tarni.bin"};
  fake.entryError = "Access denied.";
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  // Three texts are expected at the end in a fixed order: the success message, the grant warning
  // and then the warning about the entry.
  ASSERT_GE(fake.log.size(), 3u);
  EXPECT_EQ(fake.log[fake.log.size() - 3], MessageText("Программа GPS навигации установлена"));
  EXPECT_EQ(0u, fake.log[fake.log.size() - 2].rfind("warning: Не удалось разрешить", 0));
  EXPECT_EQ(fake.log.back(), "warning: Не удалось добавить программу TarniGPS в список установленных программ "
                             "Windows. Access denied.");
}

}  // namespace

// --- the run's steps, for its exit code and log --------------------------------

namespace {

// Keeps the step reports in the order they arrive. Tests compare the full list, so a step reported
// twice, or not at all, shows up as a difference.
struct Recorder : StepRecorder {
  std::vector<StepReport> reports;
  void Record(const StepReport& report) override { reports.push_back(report); }
  // "<step> <result> <text>[ <package log>]"
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // The package log is appended after a space when there is one, which leaves no trailing space
    // for steps without a package.
    for (const StepReport& r : reports)
      lines.push_back(r.step + " " + ResultWord(r.result) + " " + r.text +
                      (r.packageLog.empty() ? "" : " " + r.packageLog));
    return lines;
  }
};

TEST(InstallerViewerButton, RefusedShortcutIsNamedInTheFinalMessageAndNotRecorded) {
  // The rest of the deployment is whole: the copies, the registration and
  // the entry as ever, the step done; the one message says what was refused.
  for (const ShortcutRefusal refusal : {ShortcutRefusal::OutsideProfile, ShortcutRefusal::Link}) {
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    // Differs from shortcutSaved = false, where the save fails without a reason: here the reason
    // has to reach the user and the step report.
    fake.shortcutRefused = refusal;
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.DeployViewer();
    const std::string text = std::string(kViewerDeployedText) + "\n" + ShortcutRefusedMessage(refusal);
    // The final message is the one line that differs from an undisturbed deployment. Equality of
    // the rest shows that the registration and the entry are still written after the refusal.
    Log expected = DeploymentLog();
    expected.back() = MessageText(text);
    EXPECT_EQ(fake.log, expected);
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"deployment done " + text});
    std::vector<std::string> record = DeployedRecord();
    record.erase(std::find_if(record.begin(), record.end(),
                              [](const std::string& line) { return line.rfind("shortcut|", 0) == 0; }));
    EXPECT_EQ(fake.entry->at(kRecordValue).list, record);
  }
  // The two reasons need distinct texts, otherwise the user could not tell which of them applied.
  EXPECT_NE(ShortcutRefusedMessage(ShortcutRefusal::OutsideProfile), ShortcutRefusedMessage(ShortcutRefusal::Link));
  EXPECT_NE(std::string::npos, ShortcutRefusedMessage(ShortcutRefusal::OutsideProfile).find("вне профиля"));
}

// --- the deployment's folders ------------------------------------------------

// The uninstaller's folder under Program Files: made, or an existing one
// taken only when an earlier deployment recorded it or no ordinary user may
// change it; otherwise nothing at all is written and the step fails.
TEST(InstallerUninstallerFolder, ExistingOneIsTakenOnlyWhenRecordedOrClosedToUsers) {
  using Made = InstallerPlatform::MadeFolder;
  const std::string folder = kUninstallerFolder;
  // One extra right for SidKind::Other, the right to delete, is enough to make the folder
  // unacceptable unless it was recorded earlier.
  FolderRights open = ProtectedFolder(folder);
  open.allowed.push_back({SidKind::Other, kDelete});
  // The list of rights stays as in the protected folder, so in this row the owner alone is the
  // reason for the refusal.
  FolderRights ownedByUser = ProtectedFolder(folder);
  ownedByUser.owner = SidKind::Other;
  const std::string refused =
      "Программа GPS навигации не установлена: папку «C:\\Program Files\\TarniGPS» могут "
      "изменять не только администраторы. Удалите эту папку и повторите установку.";
  // A row with a refusal expects that exact text as both the window's error and the report's text;
  // a row without one expects a finished deployment. FolderRights{folder} sets nothing but the
  // path, standing for rights that could not be read, and counts as a refusal.
  const struct {
    const char* what;
    Made made;
    std::optional<FolderRights> rights;  // read when found and not recorded
    bool recorded;
    std::optional<std::string> refusal;
  } rows[] = {
      {"found, closed to users", {Made::Kind::Found}, ProtectedFolder(folder), false, std::nullopt},
      {"found, recorded by an earlier deployment", {Made::Kind::Found}, open, true, std::nullopt},
      {"found, users may delete it", {Made::Kind::Found}, open, false, refused},
      {"found, owned by a user", {Made::Kind::Found}, ownedByUser, false, refused},
      {"found, unreadable", {Made::Kind::Found}, FolderRights{folder}, false, refused},
      {"cannot be made",
       {Made::Kind::Failed, "Access denied."},
       std::nullopt,
       false,
       "Программа GPS навигации не установлена: не удалось создать папку «C:\\Program Files\\TarniGPS». Access "
       "denied."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    // Replaces the default answer of a folder just made, for this one path. The viewer folder is
    // still made as usual.
    fake.existingFolders[folder] = row.made;
    if (row.rights) fake.folderRights[folder] = {*row.rights};
    if (row.recorded) {
      // The recorded path is written as PROGRAM FILES, so the row also shows that the record is
      // matched without regard to case. This row uses the open rights, and the deployment is
      // accepted because of the record.
      fake.entry.emplace();
      (*fake.entry)[kRecordValue] = {
          .name = kRecordValue, .type = EntryValue::Type::TextList, .list = {"folder|C:\\PROGRAM FILES\\TarniGPS\\"}};
    }
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.DeployViewer();
    ASSERT_EQ(recorder.reports.size(), 1u);
    if (row.refusal) {
      Log expected{"lookup", "in use? 6 files", "folder " + folder};
      // A folder that was found is checked against the record first and by its rights second. One
      // that could not be made leads to the error directly, with neither of these reads.
      if (row.made.kind == Made::Kind::Found) expected.insert(expected.end(), {"read entry", "rights " + folder});
      expected.push_back(ErrorText(*row.refusal));
      EXPECT_EQ(fake.log, expected);
      EXPECT_EQ(recorder.reports[0].result, StepResult::Failed);
      EXPECT_EQ(recorder.reports[0].text, *row.refusal);
      // Refused rows start without an entry and must end without one. The expected log above
      // likewise has no wait cursor and no copy.
      EXPECT_FALSE(fake.entry);
      EXPECT_TRUE(fake.registry.empty());
    } else {
      EXPECT_EQ(recorder.reports[0].result, StepResult::Done);
      EXPECT_NE(std::find(fake.log.begin(), fake.log.end(),
                          "copy " + std::string(kMedium) + "ZERIrededez\\Uninstall.exe -> " + folder + "Uninstall.exe"),
                fake.log.end());
      EXPECT_EQ(fake.entry->at("UninstallString").text, "\"" + folder + "Uninstall.exe\"");
    }
  }
}

TEST(InstallerUninstallerFolder, NoProgramFilesFolderWritesNothing) {
  Fake fake;
  fake.lookups = {kInstalled};
  // With no base folder there is no path to make, so the log has no "folder" line and the message
  // names none.
  fake.programFiles.clear();
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  EXPECT_EQ(fake.log, (Log{"lookup", "in use? 6 files",
                           ErrorText("Программа GPS навигации не установлена: не удалось создать папку.")}));
  EXPECT_FALSE(fake.entry);
}

}  // namespace

TEST(InstallerSteps, ShellButtonReportsHowItsStepEnded) {
  const std::string log = "C:\\Temp\\shell.log";
  // Each row gives the lookups, the package's outcome and the one report line expected. A Windows
  // Installer code refines the result: 3010 turns success into "restart", and 1618, another
  // installation in progress, turns a failure into "busy". A success without a shell found
  // afterwards counts as failed. The first two rows end before any installation and carry no
  // package log.
  const struct {
    std::vector<LookupResult> lookups;
    InstallOutcome outcome;
    std::string line;
    bool closing = false;
  } rows[] = {
      {{kInstalled}, {}, "shell done Оболочка уже установлена"},
      {{kWrongType}, {}, "shell failed " + WrongTypeMessage()},
      {{kNotInstalled, kInstalled},
       {ExitKind::Success, {true, 0, log}},
       "shell done " + std::string(kShellInstalledText) + " " + log},
      {{kNotInstalled, kInstalled},
       {ExitKind::Success, {true, 3010, log}},
       "shell restart Оболочка ДубльГИС установлена. " + std::string(kRestartNeededText) + " " + log},
      {{kNotInstalled},
       {ExitKind::Failure, {true, 1603, log}},
       "shell failed Не удалось установить оболочку ДубльГИС (код 1603) " + log},
      {{kNotInstalled},
       {ExitKind::Failure, {true, 1618, log}},
       "shell busy Не удалось установить оболочку ДубльГИС (код 1618) " + log},
      {{kNotInstalled, kNotInstalled},
       {ExitKind::Success, {true, 0, log}},
       "shell failed " + std::string(kShellNotFoundText) + " " + log},
      {{kNotInstalled, kNotInstalled},
       {ExitKind::Cancelled, {true, 1602, log}},
       "shell cancelled " + std::string(kShellCancelledText) + " " + log},
      {{kNotInstalled, kInstalled},
       {ExitKind::Cancelled, {true, 1602, log}},
       "shell cancelled " + std::string(kShellCancelledText) + " " + log,
       true},
  };
  for (const auto& row : rows) {
    Fake fake;
    Recorder recorder;
    fake.lookups = row.lookups;
    fake.installOutcome = row.outcome;
    // True in the last row alone: closing the window silences the messages, but the step must
    // still be reported.
    fake.closingAfterInstall = row.closing;
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.InstallShell();
    // Comparing against a list of one also requires that the step is reported exactly once.
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{row.line});
  }
}

TEST(InstallerSteps, SilentShellIsInstalledButNotStarted) {
  Fake fake;
  Recorder recorder;
  // The same answers as in the first shell test, where the shell is started. The missing "start"
  // line is therefore due to the silent option alone.
  fake.lookups = {kNotInstalled, kInstalled};
  InstallerPresenter presenter(fake, fake, {.silent = true, .recorder = &recorder});
  presenter.InstallShell();
  EXPECT_EQ(fake.log,
            (Log{"lookup", "block", "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)", "lookup", "unblock"}));
  EXPECT_EQ(recorder.reports.at(0).result, StepResult::Done);
}

TEST(InstallerSteps, BasesButtonFailsWithoutTheShellAndOtherwiseLeavesTheCitiesToTheirPass) {
  Fake fake;
  Recorder recorder;
  // Three presses use three lookups: no shell, then the shell twice. Only the first two presses
  // give a report, because an empty selection after that ends no step.
  fake.lookups = {kNotInstalled, kInstalled, kInstalled};
  InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
  presenter.InstallCities();
  fake.ticked[3] = true;
  presenter.InstallCities();
  fake.ticked[3] = false;
  presenter.InstallCities();  // nothing ticked: the user is told, nothing ends
  EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"cities failed Установите сначала оболочку",
                                                        "cities started " + std::string(kCityPassStartedText)}));
}

TEST(InstallerSteps, ViewerButtonReportsAWholeDeploymentOnly) {
  const std::string viewer = kViewerFolder;
  // The three failing rows differ in how far they get. A failed copy stops the deployment, whereas
  // a failed grant or entry is found with the files in place, and the step still counts as failed.
  const struct {
    std::set<std::string> failingCopies, failingGrants;
    std::optional<std::string> entryError;
    StepResult result;
  } rows[] = {
      {{}, {}, std::nullopt, StepResult::Done},
      {{viewer + "Lokamir.exe"}, {}, std::nullopt, StepResult::Failed},
      {{}, {viewer + "Tarni.bin"}, std::nullopt, StepResult::Failed},
      {{}, {}, "Access denied.", StepResult::Failed},
  };
  for (const auto& row : rows) {
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    fake.failingCopies = row.failingCopies;
    fake.failingGrants = row.failingGrants;
    fake.entryError = row.entryError;
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.DeployViewer();
    ASSERT_EQ(recorder.reports.size(), 1u);
    const StepReport& report = recorder.reports[0];
    EXPECT_EQ(report.step, "deployment");
    EXPECT_EQ(report.result, row.result);
    // Every message of the window is in the report.
    for (const std::string& line : fake.log) {
      // The first ": " in such a line belongs to the prefix the fake added, so the text starts two
      // characters later. A colon inside the message itself does no harm.
      const std::size_t colon = line.find(": ");
      if (line.rfind("message: ", 0) == 0 || line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0)
        EXPECT_NE(report.text.find(line.substr(colon + 2)), std::string::npos) << line;
    }
  }
}

TEST(InstallerBeforeTheCopies, ProgramUsingTheFilesIsNamedUntilClosedOrCancelled) {
  // The expected question has the users' programs by full path on a line of their own, followed by
  // the request to close them.
  const std::string named = "Файлы TarniGPS используются программой:\n" + std::string(kViewerFolder) +
                            "Lokamir.exe\nЗакройте её и повторите попытку.";
  {
    // Retry once it has been closed: the deployment goes on.
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    // A single answer: the first question finds the viewer running, and the repeated one finds
    // nobody.
    fake.users = {{std::string(kViewerFolder) + "Lokamir.exe"}};
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.DeployViewer();
    Log expected = DeploymentLog();
    // Inserted after the lookup, giving lookup, in use, ask and then the second "in use" line
    // already present in the base log. The folder step must not come before the files are free.
    expected.insert(expected.begin() + 1, {"in use? 6 files", "ask: " + named});
    EXPECT_EQ(fake.log, expected);
    EXPECT_EQ(recorder.reports.back().result, StepResult::Done);
  }
  // Cancelled in the window, or silent (the question is answered at once):
  // nothing is written, and the step is cancelled or failed.
  for (const bool silent : {false, true}) {
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    fake.users = {{std::string(kViewerFolder) + "Lokamir.exe"}};
    // The fake gives the same refusal in both rounds. The presenter's silent option alone makes
    // the difference between a failed step and a cancelled one.
    fake.retry = false;
    InstallerPresenter presenter(fake, fake, {.silent = silent, .recorder = &recorder});
    presenter.DeployViewer();
    EXPECT_EQ(fake.log, (Log{"lookup", "in use? 6 files", "ask: " + named})) << silent;
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].result, silent ? StepResult::Failed : StepResult::Cancelled);
    EXPECT_EQ(recorder.reports[0].text, named);
  }
}

TEST(InstallerBeforeTheCopies, NewerRecordedVersionIsKeptUnlessForcedAndTheSameIsRepairedWhole) {
  // Prepares an entry with a version and with a record that names a folder of another shell, so
  // the test can see whether earlier items outlive the deployment.
  const auto withEntry = [](Fake& fake, const std::string& version) {
    fake.entry.emplace();
    (*fake.entry)[kVersionValue] = {.name = kVersionValue, .text = version};
    (*fake.entry)[kRecordValue] = {.name = kRecordValue,
                                   .type = EntryValue::Type::TextList,
                                   .list = {"folder|D:\\Old Shell\\Plugins\\Tarni Ostrel\\"}};
  };
  {
    Fake fake;
    Recorder recorder;
    fake.lookups = {kInstalled};
    // Has to stay above ProductVersion() for the refusal to apply. The expected log holds one
    // lookup and the error, so the version is compared before the question about programs using
    // the files.
    withEntry(fake, "99.0.0.0");
    InstallerPresenter presenter(fake, fake, {.recorder = &recorder});
    presenter.DeployViewer();
    const std::string refused = NewerVersionMessage("99.0.0.0", ProductVersion());
    EXPECT_EQ(fake.log, (Log{"lookup", ErrorText(refused)}));
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"deployment failed " + refused});
    EXPECT_EQ(fake.entry->at(kVersionValue).text, "99.0.0.0");
  }
  for (const bool forced : {true, false}) {
    // Forced over a newer one, or over the same version (a repair): every
    // file written again, the earlier record kept whole.
    Fake fake;
    fake.lookups = {kInstalled};
    // The two rounds cover both ways past the version check: a newer version with force set, and
    // the same version without it.
    withEntry(fake, forced ? "99.0.0.0" : ProductVersion());
    InstallerPresenter presenter(fake, fake, {.force = forced});
    presenter.DeployViewer();
    // Equal to the log of a first deployment, so no file is skipped because it is already there.
    EXPECT_EQ(fake.log, DeploymentLog()) << forced;
    std::vector<std::string> record = {"folder|D:\\Old Shell\\Plugins\\Tarni Ostrel\\"};
    for (const std::string& line : DeployedRecord()) record.push_back(line);
    EXPECT_EQ(fake.entry->at(kRecordValue).list, record);
    EXPECT_EQ(fake.entry->at(kVersionValue).text, ProductVersion());
    EXPECT_EQ(fake.entry->at("InstallDate").text, "20240521");
  }
}

TEST(InstallerSilentRun, TakesTheThreeButtonsInOrderAndItsExitCodeTellsTheTruth) {
  Fake fake;
  // Four lookups are used: before and after the shell's installation, one for the cities and one
  // for the deployment.
  fake.lookups = {kNotInstalled, kInstalled, kInstalled, kInstalled};
  fake.failingCopies = {std::string(kViewerFolder) + "point_f.png"};
  // Keeps the log lines in memory and stamps each with "T", so they can be compared without a
  // clock.
  struct Output : RunLogOutput {
    std::string Now() override { return "T"; }
    void Write(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
  } output;
  const std::vector<std::string>& lines = output.lines;
  SetupRun run(&output);
  InstallerPresenter presenter(fake, fake, {.silent = true, .recorder = &run});
  // Writes into the fake's log, which puts the ticks and the wait in sequence with what the
  // presenter does. It ticks the boxes in the same array that AnyCityTicked reads; without that
  // the cities step would find nothing selected.
  struct Pass : CityPass {
    explicit Pass(Fake& fake) : fake(fake) {}
    void Tick(std::size_t city) override {
      fake.log.push_back("tick " + std::to_string(city));
      fake.ticked[city] = true;
    }
    void WaitUntilEnded() override { fake.log.push_back("wait for the pass"); }
    Fake& fake;
  } pass(fake);
  // The cities 5 and 14 must be ticked before the button is pressed, and the deployment must not
  // begin until the pass has ended.
  RunSilentSteps(presenter, {true, {5, 14}, true}, pass);
  const Log head{"lookup",
                 "block",
                 "install D:\\medium\\data\\2GISShell-3.0.2.msi (blocked)",
                 "lookup",
                 "unblock",
                 "tick 5",
                 "tick 14",
                 "lookup",
                 "pass start",
                 "wait for the pass",
                 "lookup"};
  // More lines than the head are needed, since the deployment's own follow it. The assertion also
  // keeps the iterator range below within the log.
  ASSERT_GT(fake.log.size(), head.size());
  EXPECT_EQ(Log(fake.log.begin(), fake.log.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(fake.log.back(), ErrorText("Cannot create file \"" + std::string(kViewerFolder) + "point_f.png\". Denied"));
  // The shell step succeeded and the deployment failed on point_f.png, and the failure decides the
  // code of the whole run.
  EXPECT_EQ(run.ExitCode(), 1603);
  ASSERT_EQ(lines.size(), 3u);
  // A line holds time, step, result and text separated by tabs. The lengths compared stop inside
  // or just after the result: T, a tab, shell, a tab and "don" make 11 characters.
  EXPECT_EQ(lines[0].substr(0, 11), "T\tshell\tdon");
  EXPECT_EQ(lines[1].substr(0, 15), "T\tcities\tstarte");
  EXPECT_EQ(lines[2].substr(0, 20), "T\tdeployment\tfailed\t");
}

// --- the medium's payload list ------------------------------------------------

// What a deployment does before it writes anything: the lookup and the
// check of the files (which the fake does not log).
const Log kRefusedBeforeWriting = {"lookup"};

TEST(InstallerPayload, ChangedOrUnlistedSourceWritesNothingAndIsNamed) {
  const std::string source = std::string(kMedium) + "ZERIrededez\\";
  // arrange spoils the fake's medium in one way, and text is the error expected for it. The first
  // row keeps the size at 39 bytes and changes the last one, so the digest alone can reveal it;
  // the second row differs in size as well.
  struct Row {
    const char* what;
    std::function<void(Fake&)> arrange;
    std::string text;
  };
  const Row rows[] = {
      {"one byte changed in the uninstaller",
       [&](Fake& fake) { fake.changedFiles[source + "Uninstall.exe"] = "Uninstall.exeUninstall.exeUninstall.exf"; },
       "Файл \"" + source + "Uninstall.exe\" изменён: он не совпадает с записанным на установочный диск. " +
           "Ничего не записано."},
      {"the plug-in replaced by one of another size",
       [&](Fake& fake) { fake.changedFiles[source + "Markolin.dll"] = "MZ someone else's library"; },
       "Файл \"" + source + "Markolin.dll\" изменён: он не совпадает с записанным на установочный диск. " +
           "Ничего не записано."},
      {"a source the list does not name",
       [&](Fake& fake) {
         // Index 0 is the shell package, followed by Markolin.dgxpi, Tarni.bin and Markolin.dll. A
         // change in the order of CopyList would make this erase a different file.
         fake.payload->erase(fake.payload->begin() + 3);  // ZERIrededez\Markolin.dll
       },
       "Файл \"" + source + "Markolin.dll\" не входит в установочный диск: его нет в списке файлов диска. " +
           "Ничего не записано."},
      {"no list at all", [](Fake& fake) { fake.payload.reset(); },
       "Установочный диск неполон: в программе установки нет списка его файлов. Соберите диск заново."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fake fake;
    fake.lookups = {kInstalled};
    Recorder run;
    row.arrange(fake);
    InstallerPresenter presenter(fake, fake, {.recorder = &run});
    presenter.DeployViewer();
    // One lookup and one error make up the entire log. All sources are checked before the first
    // write, so even a change in the uninstaller, which is copied last, leaves the machine
    // untouched.
    Log expected = kRefusedBeforeWriting;
    expected.push_back(ErrorText(row.text));
    // No folder, copy, shortcut, registration or entry; not even the question
    // about programs using the files.
    EXPECT_EQ(fake.log, expected);
    EXPECT_FALSE(fake.entry);
    EXPECT_TRUE(fake.registry.empty());
    EXPECT_EQ(run.Lines(), std::vector<std::string>{"deployment failed " + row.text});
  }
}

TEST(InstallerPayload, SourceChangedAfterTheCheckIsRefusedByItsCopy) {
  // The check read the file as listed; the copy's own handle reads it
  // changed: it never takes the destination's place and the deployment stops.
  struct ChangingFake : Fake {
    DigestResult ReadDigest(const std::string& path) override {
      // The digest is taken before the content is swapped, so the check still sees the listed
      // file. From then on Now returns the changed text, and the fake's copy compares that with
      // the list.
      DigestResult read = Fake::ReadDigest(path);
      if (path.ends_with("Lokamir.exe")) changedFiles[path] = "MZ planted between the check and the copy";
      return read;
    }
  } fake;
  fake.lookups = {kInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  const std::string viewer = std::string(kMedium) + "ZERIrededez\\Lokamir.exe";
  ASSERT_FALSE(fake.log.empty());
  // The text lacks the closing sentence that nothing was written, which the check beforehand adds,
  // because here earlier copies are already in place.
  EXPECT_EQ(fake.log.back(),
            ErrorText("Файл \"" + viewer + "\" изменён: он не совпадает с записанным на установочный диск."));
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "shortcut " + std::string(kViewerFolder) + "Lokamir.exe"), 0);
  EXPECT_FALSE(fake.entry) << "an entry without its files";
}

TEST(InstallerPayload, SourceThatCannotBeReadIsLeftToItsCopyToReport) {
  struct UnreadableFake : Fake {
    // The first member carries the read error. The presenter must not take it for a changed file,
    // but go on and let the copy decide.
    DigestResult ReadDigest(const std::string& path) override {
      if (path.ends_with("point_f.png")) return {"The system cannot find the file specified.", 0, {}};
      return Fake::ReadDigest(path);
    }
  } fake;
  fake.lookups = {kInstalled};
  InstallerPresenter presenter(fake, fake);
  presenter.DeployViewer();
  EXPECT_EQ(fake.log, DeploymentLog()) << "the copy reads it as listed here";
}

TEST(InstallerPayload, DefaultShellPackageMustBeAsListedTheChosenOneIsTheAdministratorsOwn) {
  const std::string package = std::string(kMedium) + "data\\2GISShell-3.0.2.msi";
  {
    Fake fake;
    fake.lookups = {kNotInstalled};
    // The list still names the package, so the presenter passes its entry on. The mismatch is
    // found during the installation, which is why "refused" appears between "block" and "unblock".
    fake.changedFiles[package] = "a package that runs its own actions as SYSTEM";
    Recorder run;
    InstallerPresenter presenter(fake, fake, {.recorder = &run});
    presenter.InstallShell();
    const std::string text = "Файл \"" + package + "\" изменён: он не совпадает с записанным на установочный диск.";
    EXPECT_EQ(fake.log, (Log{"lookup", "block", "refused " + package, ErrorText(text), "unblock"}));
    EXPECT_EQ(run.Lines(), std::vector<std::string>{"shell failed " + text});
  }
  for (const bool withList : {true, false}) {
    Fake fake;
    // Both rounds stop after this one lookup, before the window is blocked: either the list lacks
    // the package or there is no list.
    fake.lookups = {kNotInstalled};
    if (withList)
      fake.payload->erase(fake.payload->begin());
    else
      fake.payload.reset();
    InstallerPresenter presenter(fake, fake);
    presenter.InstallShell();
    EXPECT_EQ(fake.log, (Log{"lookup", ErrorText(withList ? "Файл \"" + package +
                                                                "\" не входит в установочный диск: его нет в списке "
                                                                "файлов диска."
                                                          : std::string(kMediumIncompleteText))}));
    // The administrator's own choice in the file dialog: no list needed.
    fake.log.clear();
    // The first press used up the queue. The same presenter is used again, so this also shows that
    // choosing a package clears the way after a refusal.
    fake.lookups = {kNotInstalled, kNotInstalled};
    presenter.ChooseShellPackage("E:\\other\\Shell 4.msi");
    presenter.InstallShell();
    // Index 2 follows "lookup" and "block". The installation has to go ahead even though the list
    // is still spoiled.
    EXPECT_EQ(fake.log[2], "install E:\\other\\Shell 4.msi (blocked)");
  }
}

TEST(InstallerPayload, BasesButtonSaysTheMediumIsIncompleteWithoutAList) {
  Fake fake;
  fake.lookups = {kInstalled};
  // With the shell installed and a box ticked, the absent list is the one thing left that can stop
  // the pass.
  fake.ticked[5] = true;
  fake.payload.reset();
  Recorder run;
  InstallerPresenter presenter(fake, fake, {.recorder = &run});
  presenter.InstallCities();
  EXPECT_EQ(fake.log, (Log{"lookup", ErrorText(kMediumIncompleteText)}));
  EXPECT_EQ(run.Lines(), std::vector<std::string>{"cities failed " + std::string(kMediumIncompleteText)});
}
