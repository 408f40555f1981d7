// The setup program's button flows.
#include "tarni/installer/presenter.h"

#include "tarni/installer/city_list.h"

namespace tarni::installer {
namespace {

// Calls one of the view's methods now and another when the scope ends:
// input blocked, or the wait cursor shown, for the scope's life.
class ViewScope {
 public:
  using Call = void (InstallerView::*)();
  ViewScope(InstallerView& view, Call begin, Call end) : view_(view), end_(end) { (view_.*begin)(); }
  ~ViewScope() { (view_.*end_)(); }
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

 private:
  InstallerView& view_;
  Call end_;
};

}  // namespace

std::vector<DeploymentAction> DeploymentPlan(const DeploymentFolders& folders) {
  std::vector<DeploymentAction> plan;
  bool viewerFolderMade = false;
  for (const CopyStep& step : CopyList()) {
    const bool intoViewer = step.destination == Destination::Viewer;
    if (intoViewer && !viewerFolderMade) {
      plan.push_back({DeploymentAction::Kind::CreateFolder, {}, folders.viewer, false});
      viewerFolderMade = true;
    }
    plan.push_back({DeploymentAction::Kind::Copy, folders.source + step.file,
                    (intoViewer ? folders.viewer : folders.plugins) + step.file, step.usersMayWrite});
  }
  return plan;
}

InstallerPresenter::InstallerPresenter(InstallerView& view, InstallerPlatform& platform)
    : view_(view),
      platform_(platform),
      shellPackagePath_(platform.InstallerFolder() + kShellPackageFolder + kShellPackageName) {}

void InstallerPresenter::SelectAllCities() {
  const SelectAll::Change change = selectAll_.Click();
  view_.SetSelectAllCaption(change.caption);
  for (std::size_t i = 0; i < kInstallerCityCount; ++i) view_.SetCityTicked(i, change.tickAll);
}

void InstallerPresenter::ChooseShellPackage(const std::string& path) {
  view_.SetShellPackageName(FileNamePart(path));
  shellPackagePath_ = path;
}

bool InstallerPresenter::ReportedWrongType(const LookupResult& shell) {
  if (shell.outcome != LookupOutcome::WrongType) return false;
  view_.ShowMessage(WrongTypeMessage(), MessageIcon::Error);
  return true;
}

std::optional<std::string> InstallerPresenter::InstalledShell(const char* notInstalled) {
  LookupResult shell = platform_.LookUpShell();
  if (ReportedWrongType(shell)) return std::nullopt;
  if (shell.outcome != LookupOutcome::Installed) {
    view_.ShowMessage(notInstalled, MessageIcon::None);
    return std::nullopt;
  }
  return std::move(shell.serverPath);
}

void InstallerPresenter::InstallShell() {
  const LookupResult before = platform_.LookUpShell();
  if (ReportedWrongType(before)) return;
  if (before.outcome == LookupOutcome::Installed)
    return view_.ShowMessage(kShellAlreadyInstalledText, MessageIcon::None);

  const ViewScope block(view_, &InstallerView::BlockInput, &InstallerView::UnblockInput);
  const InstallOutcome installed = platform_.InstallPackage(shellPackagePath_);
  if (platform_.Closing()) return;
  if (installed.kind == ExitKind::Failure)
    return view_.ShowMessage(ShellFailureMessage(installed.lastRun), MessageIcon::Error);

  const LookupResult after = platform_.LookUpShell();
  if (ReportedWrongType(after)) return;
  if (after.outcome == LookupOutcome::Installed) platform_.StartShell(after.serverPath);
}

void InstallerPresenter::InstallCities() {
  if (!InstalledShell(kInstallShellFirstText)) return;
  if (!view_.AnyCityTicked()) return view_.ShowMessage(kNoCityTickedText, MessageIcon::None);
  platform_.StartCityPass();
}

void InstallerPresenter::CancelCities() { platform_.CancelCityPass(); }

std::optional<std::string> InstallerPresenter::CopyViewer(const DeploymentFolders& folders) {
  for (const DeploymentAction& action : DeploymentPlan(folders)) {
    if (action.kind == DeploymentAction::Kind::CreateFolder) {
      platform_.CreateFolder(action.destination);
      continue;
    }
    if (std::optional<std::string> error = platform_.CopyWithTime(action.source, action.destination))
      return error;
    // Not reported when it fails, like the time and the attributes: the
    // copy itself is in place.
    if (action.usersMayWrite) platform_.GrantUsersReadWrite(action.destination);
  }
  platform_.SaveDesktopShortcut(folders.viewer + kViewerExecutable);
  return std::nullopt;
}

void InstallerPresenter::DeployViewer() {
  const std::optional<std::string> serverPath = InstalledShell(kInstallShellFirstForViewerText);
  if (!serverPath) return;

  const DeploymentFolders folders = MakeDeploymentFolders(platform_.InstallerFolder(), *serverPath);
  std::optional<std::string> error;
  {
    // The cursor is back before any message.
    const ViewScope wait(view_, &InstallerView::ShowWaitCursor, &InstallerView::RestoreCursor);
    error = CopyViewer(folders);
  }
  if (error) return view_.ShowMessage(*error, MessageIcon::Error);
  view_.ShowMessage(kViewerDeployedText, MessageIcon::None);
}

}  // namespace tarni::installer
