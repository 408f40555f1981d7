// The uninstaller's decisions, independent of Windows: what it asks, which
// of the recorded items it removes and in which order, what it keeps and
// says, and when the uninstall entry and the uninstaller itself go. The
// program implements UninstallView and UninstallPlatform; native tests use
// fakes of both.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarni/deployment/session.h"
#include "tarni/deployment/uninstall_entry.h"
#include "tarni/message.h"

namespace tarni::uninstaller {

// Fixed texts.
inline constexpr const char* kUninstallCaption = "Удаление программы TarniGPS";
inline constexpr const char* kConfirmText = "Удалить программу TarniGPS?";
inline constexpr const char* kRemovedText = "Программа TarniGPS удалена.";
inline constexpr const char* kNotInstalledText = "Программа TarniGPS не установлена.";

// The viewers that run from the folders to be removed, by path, and how to
// go on: "Программа TarniGPS открыта:" with the paths, one a line, and
// "Закройте её и повторите попытку." (or "их" for more than one).
std::string ViewerRunningMessage(const std::vector<std::string>& paths);
// Removed, but these files changed after the deployment and were left:
// kRemovedText, "Эти файлы изменены после установки, они оставлены на
// месте:" and the paths, one a line.
std::string RemovedKeepingMessage(const std::vector<std::string>& kept);
// Removed, with these files held open by another program and so left for
// Windows to remove at its next start: "Эти файлы открыты в другой
// программе, они будут удалены при следующем запуске Windows:" and the
// paths, one a line (after the kept files, if any).
std::string RemovedMessage(const std::vector<std::string>& kept, const std::vector<std::string>& atRestart);

// An item that could not be removed and the system's text why.
struct Failure {
  std::string path;
  std::string reason;
};
// "Не удалось удалить файл "<path>". <reason>" for each, then "Программа
// TarniGPS удалена не полностью. Закройте программы, которые могут
// использовать эти файлы, и запустите удаление ещё раз." (the entry stays
// for that). For the entry itself: "Не удалось удалить программу TarniGPS
// из списка установленных программ. <reason>".
std::string NotRemovedMessage(const std::vector<Failure>& failures);
std::string EntryNotRemovedMessage(const std::string& reason);

// Exit codes, for those who run it with /S.
enum ExitCode : int {
  kRemoved = 0,                                       // everything of ours is gone (changed files excepted, and kept)
  kViewerRunning = 2,                                 // /S with a viewer running: nothing removed
  kDeclined = deployment::kExitCancelled,             // the user said no (1602)
  kNotAllRemoved = deployment::kExitFailed,           // something could not be removed; the entry stays (1603)
  kNotInstalled = 1605,                               // no entry (ERROR_UNKNOWN_PRODUCT)
  kAnotherRun = deployment::kExitAnotherRun,          // a setup or removal of TarniGPS runs (1618)
  kRemovedAtRestart = deployment::kExitRestartNeeded  // removed; files held open go at the next restart (3010)
};

// The command line after the program's name.
struct CommandLine {
  bool silent = false;  // /S or /quiet, in any case
  // The second stage of the uninstaller's removal of itself: the copy in
  // a folder of its own (kSecondStageFolderSecurity), given the handle of the first stage's
  // process (inherited), the original's path and whether the original's
  // folder goes too when it is empty.
  struct Finish {
    std::uintptr_t waitFor = 0;
    std::string original;
    bool andFolder = false;
  };
  std::optional<Finish> finish;
};
// "/finish-removal <handle> <original> [/and-folder]"
inline constexpr const char* kFinishSwitch = "/finish-removal";
inline constexpr const char* kAndFolderSwitch = "/and-folder";
// The second stage runs from a folder made new for it (never one that
// exists) in the system's own temporary folder (%SystemRoot%\Temp), named
// "<kSecondStageFolderPrefix><process id>-<n>", with permissions set as it
// is made and not inherited, owned by Administrators: full control for SYSTEM and Administrators,
// nothing for anyone else, so no other program can change the copy before
// it starts or while it waits.
inline constexpr const char* kSecondStageFolderPrefix = "TarniGPS-uninstall-";
inline constexpr const char* kSecondStageFolderSecurity = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// Arguments it does not know are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

using tarni::MessageIcon;

class UninstallView {
 public:
  virtual ~UninstallView() = default;
  // Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Retry and Cancel; true for Retry.
  virtual bool AskRetry(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
};

// What a recorded file holds now.
struct FileState {
  enum class Kind { Missing, Present, Unreadable } kind = Kind::Missing;
  std::uint64_t size = 0;  // Present
  std::string sha256{};    // Present
  std::string error{};     // Unreadable: the system's text
};

// A recorded item opened once, without following a link, so that nobody
// can write it, remove it or put something else in its place while it is
// open: what is checked is read through this opening and the removal goes
// through it too.
class OpenItem {
 public:
  virtual ~OpenItem() = default;
  // Its length as the file system records it (Present, without a digest),
  // or Unreadable with the system's text: read before any content, so that
  // a file whose length already differs is never read whole.
  virtual FileState Size() = 0;
  // Its length and SHA-256 (Present), or Unreadable with the system's text.
  virtual FileState Content() = 0;
  // What the shell link it holds points at, as stored; nothing when it is
  // no link.
  virtual std::optional<std::string> ShortcutTarget() = 0;
  // Removes it (a read-only one too); the system's text on failure.
  virtual std::optional<std::string> Remove() = 0;
};

// The outcome of opening a recorded item.
struct Opened {
  enum class Kind {
    Missing,  // nothing there: nothing to do
    Open,     // `item` holds it
    Refused,  // a link itself, or reached through one: not ours to touch
    InUse,    // another program holds it open; `error` says so
    Failed,   // `error`: the system's text
  } kind = Kind::Missing;
  std::unique_ptr<OpenItem> item{};
  std::string error{};
};

class UninstallPlatform {
 public:
  virtual ~UninstallPlatform() = default;
  // The running uninstaller's own file.
  virtual std::string OwnPath() const = 0;
  // The entry's record (its lines), or nothing when there is no entry.
  virtual std::optional<std::vector<std::string>> ReadRecord() = 0;
  // The executables of the processes running now, by full path.
  virtual std::vector<std::string> RunningPrograms() = 0;
  // Opens the recorded file or shortcut.
  virtual Opened Open(const std::string& path) = 0;
  // Has Windows remove the file (or an empty folder) when it next starts;
  // the system's text on failure.
  virtual std::optional<std::string> RemoveAtRestart(const std::string& path) = 0;
  // Removes the folder if nothing is in it and it is no link; an outcome
  // nobody needs.
  virtual void RemoveFolderIfEmpty(const std::string& path) = 0;
  // Removes the key under HKLM (recorded as "HKLM\<key>") with everything
  // in it; with a command, only while its shell\open\command still runs
  // that (another program that took the key over keeps it). A key that is
  // gone counts as removed; the system's text on failure.
  virtual std::optional<std::string> RemoveRegistryKey(const std::string& key, const std::string& command) = 0;
  // Removes the value from the key, then the key and the one above it when
  // nothing is left in them; a value that is gone counts as removed.
  virtual std::optional<std::string> RemoveRegistryValue(const std::string& key, const std::string& name) = 0;
  // Removes the uninstall entry; the system's text on failure.
  virtual std::optional<std::string> RemoveEntry() = 0;
  // The uninstaller's own file goes once the program has ended, and then,
  // with andFolder, its folder if that is empty.
  virtual void RemoveSelfAfterExit(bool andFolder) = 0;
};

class UninstallPresenter {
 public:
  UninstallPresenter(UninstallView& view, UninstallPlatform& platform, bool silent);
  // The whole removal; its exit code.
  int Run();

 private:
  // Waits for every recorded viewer to be closed; false when the user
  // cancelled (or, silent, one runs).
  bool ViewersClosed(const std::vector<deployment::InstalledItem>& items);

  UninstallView& view_;
  UninstallPlatform& platform_;
  bool silent_;
};

}  // namespace tarni::uninstaller
