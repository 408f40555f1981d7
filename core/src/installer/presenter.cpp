// The setup program's button flows.
#include "tarni/installer/presenter.h"

#include "tarni/installer/city_list.h"

namespace tarni::installer {

using deployment::DeploymentFolders;
using deployment::InstalledItem;
using deployment::ItemKind;

namespace {

// Calls one of the view's methods now and another when the scope ends:
// input blocked, or the wait cursor shown, for the scope's life.
class ViewScope {
 public:
  using Call = void (InstallerView::*)();
  // The end call is stored before begin runs. If begin throws, the object was never constructed
  // and end is not called.
  ViewScope(InstallerView& view, Call begin, Call end) : view_(view), end_(end) { (view_.*begin)(); }
  ~ViewScope() { (view_.*end_)(); }
  // A copy would make the end call a second time.
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

 private:
  InstallerView& view_;
  Call end_;
};

}  // namespace

std::string UninstallEntryFailedMessage(const std::string& systemText) {
  std::string text = "Не удалось добавить программу TarniGPS в список установленных программ Windows.";
  if (!systemText.empty()) text += " " + systemText;
  return text;
}

std::string ShellInstalledMessage(const std::string& serverPath) {
  return "Оболочка ДубльГИС установлена. Запустите её: " + serverPath;
}

std::vector<DeploymentAction> DeploymentPlan(const DeploymentFolders& folders) {
  std::vector<DeploymentAction> plan;
  bool viewerFolderMade = false;
  for (const deployment::CopyStep& step : deployment::CopyList()) {
    const bool intoViewer = step.destination == deployment::Destination::Viewer;
    // The viewer's folder is created once, just before the first file that goes into it, and not
    // at all if no step does.
    if (intoViewer && !viewerFolderMade) {
      plan.push_back({DeploymentAction::Kind::CreateFolder, {}, folders.viewer, false});
      viewerFolderMade = true;
    }
    const std::string& folder = intoViewer                                                 ? folders.viewer
                                : step.destination == deployment::Destination::Uninstaller ? folders.uninstaller
                                                                                           : folders.plugins;
    // Paths are joined as they stand, so each folder must already end with its backslash. The last
    // field names the file as the payload list does, relative to the medium, and CopyViewer looks
    // it up by that name.
    plan.push_back({DeploymentAction::Kind::Copy, folders.source + step.file, folder + step.file, step.usersMayWrite,
                    std::string(kPayloadSourceFolder) + step.file});
  }
  return plan;
}

// Until the user chooses another package, the shell is installed from the path built here. It is
// taken from the parameter, so the order in which the members are declared does not matter.
InstallerPresenter::InstallerPresenter(InstallerView& view, InstallerPlatform& platform, PresenterOptions options)
    : view_(view),
      platform_(platform),
      options_(options),
      shellPackagePath_(platform.InstallerFolder() + kShellPackageFolder + kShellPackageName) {}

void InstallerPresenter::SelectAllCities() {
  const SelectAll::Change change = selectAll_.Click();
  view_.SetSelectAllCaption(change.caption);
  for (std::size_t i = 0; i < kInstallerCityCount; ++i) view_.SetCityTicked(i, change.tickAll);
}

void InstallerPresenter::ChooseShellPackage(const std::string& path) {
  view_.SetShellPackageName(FileNamePart(path));
  shellPackagePath_ = path;
  // From now on InstallShell skips the lookup in the payload list, because a package picked by the
  // user need not be on it.
  shellPackageChosen_ = true;
}

void InstallerPresenter::Report(const char* step, StepResult result, const std::string& text,
                                const std::string& packageLog) {
  // Without a recorder the report is dropped, and the flows need no check of their own.
  if (options_.recorder) options_.recorder->Record({step, result, text, packageLog});
}

// True means the user has been told and the step reported, so the caller must simply return.
bool InstallerPresenter::ReportedWrongType(const LookupResult& shell, const char* step) {
  if (shell.outcome != LookupOutcome::WrongType) return false;
  view_.ShowMessage(WrongTypeMessage(), MessageIcon::Error);
  Report(step, StepResult::Failed, WrongTypeMessage());
  return true;
}

// An empty result means the message and the report are already done. The step name is the
// caller's, so a missing shell is recorded under the flow that needed it.
std::optional<std::string> InstallerPresenter::InstalledShell(const char* notInstalled, const char* step) {
  LookupResult shell = platform_.LookUpShell();
  if (ReportedWrongType(shell, step)) return std::nullopt;
  if (shell.outcome != LookupOutcome::Installed) {
    view_.ShowMessage(notInstalled, MessageIcon::None);
    Report(step, StepResult::Failed, notInstalled);
    return std::nullopt;
  }
  return std::move(shell.serverPath);
}

void InstallerPresenter::InstallShell() {
  const LookupResult before = platform_.LookUpShell();
  if (ReportedWrongType(before, kShellStep)) return;
  if (before.outcome == LookupOutcome::Installed) {
    view_.ShowMessage(kShellAlreadyInstalledText, MessageIcon::None);
    return Report(kShellStep, StepResult::Done, kShellAlreadyInstalledText);
  }

  std::optional<PayloadFile> listed;
  // The assignment inside the condition runs only for the default package. A chosen one leaves
  // listed empty, and the platform then receives a null entry.
  if (!shellPackageChosen_ && !(listed = ListedShellPackage())) return;
  // Held until the function returns, so input stays blocked through the messages and the second
  // lookup, and each early return unblocks it.
  const ViewScope block(view_, &InstallerView::BlockInput, &InstallerView::UnblockInput);
  const InstallOutcome installed = platform_.InstallPackage(shellPackagePath_, listed ? &*listed : nullptr);
  if (installed.refusal) {
    view_.ShowMessage(*installed.refusal, MessageIcon::Error);
    return Report(kShellStep, StepResult::Failed, *installed.refusal);
  }
  const std::string& log = installed.lastRun.logPath;
  // Tested before the failure branch so that no message box appears while the program is closing.
  // The step then counts as cancelled whatever the package returned.
  if (platform_.Closing()) return Report(kShellStep, StepResult::Cancelled, kShellCancelledText, log);
  if (installed.kind == ExitKind::Failure) {
    view_.ShowMessage(ShellFailureMessage(installed.lastRun), MessageIcon::Error);
    // The package's log has a column of its own.
    const RunOutcome& run = installed.lastRun;
    return Report(kShellStep, ResultOf(installed), ShellFailureMessage({run.started, run.code, {}}), log);
  }

  // The exit code alone does not settle the result: the shell is looked up again, even after a
  // cancelled run.
  const LookupResult after = platform_.LookUpShell();
  if (ReportedWrongType(after, kShellStep)) return;
  // The order of the tests matters: the shell is started only if it is installed and the run is
  // not silent, and the message appears only when that start fails.
  if (after.outcome == LookupOutcome::Installed && !options_.silent && !platform_.StartShell(after.serverPath))
    view_.ShowMessage(ShellInstalledMessage(after.serverPath), MessageIcon::None);
  if (NeedsRestart(installed)) view_.ShowMessage(kRestartNeededText, MessageIcon::None);
  // If the shell is not found, a cancelled run is reported as Cancelled and any other as Failed.
  // If it is found, code 3010 gives RestartNeeded and the rest Done, even when the run was
  // cancelled.
  if (after.outcome != LookupOutcome::Installed)
    Report(kShellStep, installed.kind == ExitKind::Cancelled ? StepResult::Cancelled : StepResult::Failed,
           installed.kind == ExitKind::Cancelled ? kShellCancelledText : kShellNotFoundText, log);
  else if (NeedsRestart(installed))
    Report(kShellStep, StepResult::RestartNeeded, std::string(kShellInstalledText) + ". " + kRestartNeededText, log);
  else
    Report(kShellStep, StepResult::Done, kShellInstalledText, log);
}

void InstallerPresenter::InstallCities() {
  if (!InstalledShell(kInstallShellFirstText, kCitiesStep)) return;
  if (!view_.AnyCityTicked()) return view_.ShowMessage(kNoCityTickedText, MessageIcon::None);
  // Checked before Started is reported, so a pass that cannot begin is recorded only as Failed.
  if (!platform_.PayloadFiles()) {
    view_.ShowMessage(kMediumIncompleteText, MessageIcon::Error);
    return Report(kCitiesStep, StepResult::Failed, kMediumIncompleteText);
  }
  // Each city reports for itself as the pass reaches it.
  Report(kCitiesStep, StepResult::Started, kCityPassStartedText);
  // Started after the report above, so that no city's own report can come before it.
  platform_.StartCityPass();
}

void InstallerPresenter::CancelCities() { platform_.CancelCityPass(); }

// Returns the first copy error, or nothing on success. Either way written holds what was done up
// to then, which RegisterForRemoval needs for the files of a deployment that stopped halfway.
std::optional<std::string> InstallerPresenter::CopyViewer(const DeploymentFolders& folders, Written& written) {
  for (const DeploymentAction& action : DeploymentPlan(folders)) {
    if (action.kind == DeploymentAction::Kind::CreateFolder) {
      platform_.MakeFolder(action.destination);
      // Removed only when empty, so recorded whether or not it was new.
      written.items.push_back({.kind = ItemKind::Folder, .path = action.destination});
      continue;
    }
    // One that was not listed at the check (and was not there then) matches
    // no content: its copy reports it missing, or refuses it.
    const PayloadFile unlisted{action.payloadName, 0, {}};
    const PayloadFile* listed = payload_ ? FindPayloadFile(*payload_, action.payloadName) : nullptr;
    CopyResult copied =
        platform_.CopyWithTime(action.source, action.destination, action.usersMayWrite, listed ? *listed : unlisted);
    // Stops before the shortcut and the registry keys, so neither points to a viewer that was only
    // partly copied.
    if (copied.error) return copied.error;
    written.bytes += copied.size;
    // A file that users may write will change after the deployment, so it is recorded by path
    // alone, while the others keep their size and digest. Both kinds count towards the bytes.
    if (action.usersMayWrite)
      written.items.push_back({.kind = ItemKind::Rewritten, .path = action.destination});
    else
      written.items.push_back(
          {.kind = ItemKind::File, .path = action.destination, .size = copied.size, .sha256 = copied.sha256});
    // A failed grant is kept for later and does not stop the copying, since the file itself is in
    // place.
    if (copied.grantError)
      written.grantFailures.push_back(UsersGrantFailedMessage(action.destination, *copied.grantError));
  }
  const std::string viewer = folders.viewer + deployment::kViewerExecutable;
  const ShortcutResult shortcut = platform_.SaveDesktopShortcut(viewer);
  if (shortcut.path) written.items.push_back({.kind = ItemKind::Shortcut, .path = *shortcut.path, .target = viewer});
  if (shortcut.refused) written.refusals.push_back(ShortcutRefusedMessage(*shortcut.refused));
  // "Open with" for .gpx and .kml, geo: links. Recorded whether or not every
  // value went in: whatever part of it did is removed with the rest.
  for (const deployment::RegistryWrite& write :
       deployment::RegistrationPlan(viewer, platform_.SchemeRegistered(deployment::kGeoScheme))) {
    // The plan was computed once before the loop, so its check of the geo scheme saw the registry
    // as it was before these writes.
    platform_.WriteRegistryKey(write);
    written.items.insert(written.items.end(), write.recorded.begin(), write.recorded.end());
  }
  return std::nullopt;
}

std::optional<std::string> InstallerPresenter::RegisterForRemoval(const DeploymentFolders& folders,
                                                                  const Written& written, bool whole) {
  // The earlier record is read before anything is written and merged with the new items, so that
  // items known only from an earlier deployment are not lost. With no earlier record the merge
  // starts from an empty list.
  const std::optional<std::vector<std::string>> earlier = platform_.ReadUninstallRecord();
  const std::vector<InstalledItem> items = deployment::MergeRecords(
      earlier ? deployment::ParseRecord(*earlier) : std::vector<InstalledItem>{}, written.items);
  if (whole)
    return platform_.WriteUninstallEntry(
        deployment::UninstallEntryValues({deployment::ProductVersion(), folders.viewer, written.bytes, items,
                                          platform_.Today(), folders.uninstaller}),
        false);
  // A deployment that stopped has no uninstaller of its own to name; an
  // earlier entry learns of the files it replaced, so that they are not
  // taken for someone else's.
  if (earlier && !written.items.empty())
    platform_.WriteUninstallEntry({{.name = deployment::kRecordValue,
                                    .type = deployment::EntryValue::Type::TextList,
                                    .list = deployment::FormatRecord(items)}},
                                  true);
  // A stopped deployment reports no entry error, and if there was no earlier entry it creates
  // none.
  return std::nullopt;
}

void InstallerPresenter::DeployViewer() {
  const std::optional<std::string> serverPath = InstalledShell(kInstallShellFirstForViewerText, kDeploymentStep);
  if (!serverPath) return;

  const DeploymentFolders folders =
      deployment::MakeDeploymentFolders(platform_.InstallerFolder(), *serverPath, platform_.ProgramFilesFolder());
  // Both checks come before anything is written, and the second is skipped if the first fails.
  // UninstallerFolderReady follows them because it may create a folder.
  if (!PayloadMatches(folders) || !ReadyToDeploy(folders)) return;
  std::optional<std::string> error, entryError;
  // Shared by the next three steps: the uninstaller's folder goes in first, CopyViewer adds to it,
  // and RegisterForRemoval turns it into the record.
  Written written;
  if (!UninstallerFolderReady(folders, written)) return;
  {
    // The cursor is back before any message.
    const ViewScope wait(view_, &InstallerView::ShowWaitCursor, &InstallerView::RestoreCursor);
    error = CopyViewer(folders, written);
    // Must follow the copy, whose items and byte count it stores, and runs after a failed copy
    // too.
    entryError = RegisterForRemoval(folders, written, !error);
  }
  // What was refused is said in the same message, a sentence each.
  std::string deployed = kViewerDeployedText;
  // The parentheses append the line break first and then the sentence, so two refusals make a
  // message of three lines.
  for (const std::string& refusal : written.refusals) (deployed += '\n') += refusal;
  if (error)
    view_.ShowMessage(*error, MessageIcon::Error);
  else
    view_.ShowMessage(deployed, MessageIcon::None);
  // Once the deployment has ended: the handoff file is in place, but
  // standard users' viewers cannot write it.
  for (const std::string& failure : written.grantFailures) view_.ShowMessage(failure, MessageIcon::Warning);
  if (entryError) view_.ShowMessage(UninstallEntryFailedMessage(*entryError), MessageIcon::Warning);
  // A deployment whose grant or entry is missing is not whole: standard
  // users' viewers cannot write, or nothing can find and remove it.
  std::string text = error ? *error : deployed;
  for (const std::string& failure : written.grantFailures) (text += '\n') += failure;
  if (entryError) (text += '\n') += UninstallEntryFailedMessage(*entryError);
  // Refusals are left out on purpose of the test: a deployment whose only shortfall is the desktop
  // shortcut is Done, while a single failed grant makes it Failed.
  const bool whole = !error && written.grantFailures.empty() && !entryError;
  Report(kDeploymentStep, whole ? StepResult::Done : StepResult::Failed, text);
}

}  // namespace tarni::installer
