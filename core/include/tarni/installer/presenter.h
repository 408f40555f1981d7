// The setup program's decisions, independent of the window toolkit: what
// the select-all link, the package choice and the three install buttons do,
// the texts the user sees for each outcome, and the order in which the
// viewer is deployed. The window implements InstallerView, the Windows layer
// implements InstallerPlatform; native tests use fakes of both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarni/deployment/folder_rights.h"
#include "tarni/deployment/layout.h"
#include "tarni/deployment/registration.h"
#include "tarni/deployment/uninstall_entry.h"
#include "tarni/installer/deployment.h"
#include "tarni/installer/exit_code.h"
#include "tarni/installer/package_run.h"
#include "tarni/installer/payload.h"
#include "tarni/installer/select_all.h"
#include "tarni/installer/shell_lookup.h"
#include "tarni/message.h"

namespace tarni::installer {

// Fixed texts of the setup program.
// "пррограмм": the caption as the program has always shown it, kept on purpose.
inline constexpr const char* kInstallerCaption = "Установка пррограмм для GPS навигации";
inline constexpr const char* kShellPackageName = "2GISShell-3.0.2.msi";
inline constexpr const char* kShellPackageFolder = "data\\";
inline constexpr const char* kShellAlreadyInstalledText = "Оболочка уже установлена";
inline constexpr const char* kInstallShellFirstText = "Установите сначала оболочку";
inline constexpr const char* kNoCityTickedText = "Не выбран ни один город";
inline constexpr const char* kInstallShellFirstForViewerText = "Установите сначала оболочку 2GIS";
inline constexpr const char* kViewerDeployedText = "Программа GPS навигации установлена";
// For the run log only (the window says nothing then).
inline constexpr const char* kShellInstalledText = "Оболочка ДубльГИС установлена";
inline constexpr const char* kShellNotFoundText = "Оболочка ДубльГИС не найдена после установки её пакета";
inline constexpr const char* kShellCancelledText = "Установка оболочки ДубльГИС отменена";
inline constexpr const char* kCityPassStartedText = "Установка выбранных баз городов начата";
inline constexpr const char* kCityPassUnfinishedText =
    "Установка баз городов прервана: не все выбранные города пройдены";

using tarni::MessageIcon;

// The first line of the error box of a setup window that could not be made
// (WindowCreationFailedMessage).
inline constexpr const char* kWindowCreationFailedText = "Не удалось создать окно программы установки.";

// The deployment is done but its entry in Windows' list of installed
// programs could not be written: "Не удалось добавить программу TarniGPS в
// список установленных программ Windows." and the system's text.
std::string UninstallEntryFailedMessage(const std::string& systemText);

// The uninstaller's folder under Program Files exists and ordinary users
// may change it (or its rights could not be read): "Программа GPS
// навигации не установлена: папку «<folder>» могут изменять не только
// администраторы. Удалите эту папку и повторите установку."
std::string UninstallerFolderOpenMessage(const std::string& folder);
// A folder the deployment needs could not be made: "Программа GPS навигации
// не установлена: не удалось создать папку «<folder>». <system text>"
// (without a folder when the Program Files folder itself is unknown).
std::string FolderNotMadeMessage(const std::string& folder, const std::string& systemText);

// The shell is installed but was not started (no desktop shell to start it
// as the desktop's user): where the user finds it.
std::string ShellInstalledMessage(const std::string& serverPath);

// What the presenter needs of the setup window. Texts are UTF-8.
class InstallerView {
 public:
  virtual ~InstallerView() = default;
  // A modal message box with an OK button; returns when the user closed it
  // (at once, showing nothing, once the window is closing).
  virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
  // A warning with Retry and Cancel; true for Retry. False at once when no
  // one can answer (the window is closing, or the run is silent).
  virtual bool AskRetry(const std::string& text) = 0;
  virtual void SetSelectAllCaption(const std::string& text) = 0;
  virtual void SetCityTicked(std::size_t index, bool ticked) = 0;
  virtual bool AnyCityTicked() const = 0;
  // The file name shown beside the shell button.
  virtual void SetShellPackageName(const std::string& name) = 0;
  // While the window's thread waits for a child process the window takes
  // no input; the calls nest.
  virtual void BlockInput() = 0;
  virtual void UnblockInput() = 0;
  // The hourglass over the window while files are copied.
  virtual void ShowWaitCursor() = 0;
  virtual void RestoreCursor() = 0;
};

// How one copy of the deployment went.
struct CopyResult {
  // The copy failed: the error text naming the file. The destination is as
  // it was.
  std::optional<std::string> error;
  // The copy is in place but the Users grant on it failed: the system's
  // text for the failure.
  std::optional<std::string> grantError;
  // Without an error: what the copy holds, as written.
  std::uint64_t size = 0;
  std::string sha256;
};

// How saving the desktop shortcut went.
struct ShortcutResult {
  // Saved: the shortcut's file.
  std::optional<std::string> path;
  // Not saved because the desktop folder may not be written there; nothing
  // for a shortcut that could not be saved for any other reason (those are
  // not reported).
  std::optional<ShortcutRefusal> refused;
};

// A file's size and SHA-256 as read through one handle, or why it could
// not be read.
struct DigestResult {
  std::optional<std::string> error{};
  std::uint64_t size = 0;
  std::string sha256{};
};

// What the presenter needs of the machine. Paths are UTF-8.
class InstallerPlatform {
 public:
  virtual ~InstallerPlatform() = default;
  // Folder of the installer's executable, ending with a backslash.
  virtual std::string InstallerFolder() const = 0;
  // The shell location lookup, as this process may trust it.
  virtual LookupResult LookUpShell() = 0;
  // The medium's payload list that the program carries; nothing in a plain
  // build, not assembled into a medium.
  virtual std::optional<PayloadList> PayloadFiles() = 0;
  // The file's size and SHA-256, read through one handle.
  virtual DigestResult ReadDigest(const std::string& path) = 0;
  // Runs Windows Installer on the package, waiting with the window live.
  // With `listed`, the package held open is first read through its handle
  // and not run unless it is as listed (the outcome's refusal says why).
  virtual InstallOutcome InstallPackage(const std::string& packagePath, const PayloadFile* listed) = 0;
  // The window began closing (while a child process ran, for instance).
  virtual bool Closing() const = 0;
  // Starts the shell as the user who runs the desktop, never with the
  // installer's rights; false when it was not started so.
  virtual bool StartShell(const std::string& serverPath) = 0;
  // The worker's pass over the ticked city boxes.
  virtual void StartCityPass() = 0;
  virtual void CancelCityPass() = 0;
  // The Program Files folder of the programs' own width (on 64-bit Windows
  // the 64-bit one for the x86_64 build, "Program Files (x86)" for the i686
  // build, as their registry views are), or empty when unknown.
  virtual std::string ProgramFilesFolder() const = 0;
  // Makes the folder with the deployment's protected permissions (owner
  // Administrators; SYSTEM and Administrators full control, Users read and
  // run); an existing one stays as it is.
  struct MadeFolder {
    enum class Kind { Made, Found, Failed } kind = Kind::Made;
    std::string error{};  // Failed: the system's text
  };
  virtual MadeFolder MakeFolder(const std::string& path) = 0;
  // The owner and the allowing entries of the folder and, withParents, of
  // every folder above it up to the root, the folder first; each read
  // through a handle opened without following a link.
  virtual std::vector<deployment::FolderRights> ReadFolderRights(const std::string& path, bool withParents) = 0;
  // Copies the file whole, with its time. With usersMayWrite, the new copy
  // lets the local Users group read and write its data (kUsersFileRights)
  // before it takes the destination's place. What is read from the source's
  // handle must be as `listed`, else the copy never takes that place (the
  // error names the source).
  virtual CopyResult CopyWithTime(const std::string& source, const std::string& destination, bool usersMayWrite,
                                  const PayloadFile& listed) = 0;
  // Saves the desktop shortcut to the target in the user's own desktop
  // folder: its file when it was saved, or why the folder was refused.
  virtual ShortcutResult SaveDesktopShortcut(const std::string& target) = 0;
  // The record of the uninstall entry (its lines), or nothing when there
  // is no entry.
  virtual std::optional<std::vector<std::string>> ReadUninstallRecord() = 0;
  // Whether HKEY_CLASSES_ROOT has a key for this link scheme (the
  // machine's or the user's own).
  virtual bool SchemeRegistered(const std::string& scheme) = 0;
  // Creates (or opens) the key under HKLM and writes its values; false when
  // any of it failed. Nothing is reported to the user either way.
  virtual bool WriteRegistryKey(const deployment::RegistryWrite& write) = 0;
  // Writes these values into the uninstall entry, creating it unless
  // onlyIfPresent; the system's text when that failed (or, with
  // onlyIfPresent, there is no entry).
  virtual std::optional<std::string> WriteUninstallEntry(const std::vector<deployment::EntryValue>& values,
                                                         bool onlyIfPresent) = 0;
  // The uninstall entry's DisplayVersion; nothing without an entry.
  virtual std::optional<std::string> InstalledVersion() = 0;
  // The programs (by path, or by name where the path cannot be had) that
  // use any of these files: running one, or holding it open or loaded.
  virtual std::vector<std::string> ProgramsUsing(const std::vector<std::string>& files) = 0;
  // The local date, "YYYYMMDD".
  virtual std::string Today() const = 0;
};

// One action of the viewer deployment.
struct DeploymentAction {
  enum class Kind { CreateFolder, Copy };
  Kind kind = Kind::Copy;
  std::string source;       // Copy only
  std::string destination;  // the folder, or the copy's full path
  bool usersMayWrite = false;
  std::string payloadName{};  // Copy only: the source's name in the payload list
};

// The copy list for these folders, in order, with the viewer folder created
// just before the first copy into it.
std::vector<DeploymentAction> DeploymentPlan(const deployment::DeploymentFolders& folders);

// How the buttons' flows run.
struct PresenterOptions {
  // Without a window (/S): the shell is not started after its installation,
  // and a question that would wait for the user is answered by failing.
  bool silent = false;
  // The viewer is deployed over a newer version too (/force).
  bool force = false;
  // Where each step's end is reported (the exit code and the run log).
  StepRecorder* recorder = nullptr;
};

class InstallerPresenter {
 public:
  InstallerPresenter(InstallerView& view, InstallerPlatform& platform, PresenterOptions options = {});

  // The shell package that the shell button installs: at first the one in
  // the install medium's data folder, which must be as the payload list
  // names it; one the administrator chose himself is his own choice.
  const std::string& ShellPackagePath() const { return shellPackagePath_; }

  // The select-all link: ticks or unticks all boxes, turning its caption.
  void SelectAllCities();
  // The user chose another shell package.
  void ChooseShellPackage(const std::string& path);
  // The shell button: installs the shell unless it is there, then starts it.
  void InstallShell();
  // The bases button: starts the worker's pass when the shell is there and a
  // box is ticked.
  void InstallCities();
  void CancelCities();
  // The viewer button: copies the viewer next to the shell and saves the
  // desktop shortcut.
  void DeployViewer();

 private:
  // The shell's executable; when the lookup fails or finds none, nothing,
  // after the lookup error or the given text is shown and the step failed.
  std::optional<std::string> InstalledShell(const char* notInstalled, const char* step);
  // Shows the lookup's error and fails the step; true when there was one.
  bool ReportedWrongType(const LookupResult& shell, const char* step);
  // Before the first copy: refuses a newer recorded version (unless forced)
  // and waits while programs use the files to be replaced; false when the
  // deployment is not to go on (the step is then reported).
  bool ReadyToDeploy(const deployment::DeploymentFolders& folders);
  struct Written;
  // Makes the uninstaller's folder, or accepts an existing one that an
  // earlier deployment recorded or that no ordinary user may change; false
  // (with the message shown and the step reported) when there is none to
  // use, before anything is written.
  bool UninstallerFolderReady(const deployment::DeploymentFolders& folders, Written& written);
  // Before anything is written: the payload list is there and every file to
  // be copied is on it and as listed (read through a handle); otherwise the
  // step fails, naming the file and why.
  bool PayloadMatches(const deployment::DeploymentFolders& folders);
  // The default shell package's entry; nothing after the refusal is shown
  // and the step failed.
  std::optional<PayloadFile> ListedShellPackage();
  // The step's end to the recorder.
  void Report(const char* step, StepResult result, const std::string& text, const std::string& packageLog = {});
  // What one deployment wrote.
  struct Written {
    std::vector<deployment::InstalledItem> items;
    std::uint64_t bytes = 0;
    std::vector<std::string> grantFailures;  // a message for each failed grant
    std::vector<std::string> refusals;       // a sentence for each step refused
  };
  // The deployment's folder, copies and shortcut; the first copy's error
  // stops them and is returned.
  std::optional<std::string> CopyViewer(const deployment::DeploymentFolders& folders, Written& written);
  // Registers what was written: after a whole deployment the entry with
  // everything, after one that stopped the record of an existing entry
  // only. The system's text when a whole deployment's entry failed.
  std::optional<std::string> RegisterForRemoval(const deployment::DeploymentFolders& folders, const Written& written,
                                                bool whole);

  InstallerView& view_;
  InstallerPlatform& platform_;
  PresenterOptions options_;
  SelectAll selectAll_;
  std::string shellPackagePath_;
  bool shellPackageChosen_ = false;
  std::optional<PayloadList> payload_;  // as read by the last deployment's check
};

}  // namespace tarni::installer
