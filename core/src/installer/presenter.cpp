// The setup program's button flows.
#include "tarni/installer/presenter.h"

#include "tarni/installer/city_list.h"

namespace tarni::installer {
namespace {

// The window takes no input for the guard's life.
class InputBlock {
 public:
  explicit InputBlock(InstallerView& view) : view_(view) { view_.BlockInput(); }
  ~InputBlock() { view_.UnblockInput(); }
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

 private:
  InstallerView& view_;
};

class WaitCursor {
 public:
  explicit WaitCursor(InstallerView& view) : view_(view) { view_.ShowWaitCursor(); }
  ~WaitCursor() { Restore(); }
  void Restore() {
    if (shown_) view_.RestoreCursor();
    shown_ = false;
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  InstallerView& view_;
  bool shown_ = true;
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

std::optional<std::string> InstallerPresenter::InstalledShell(const char* notInstalled) {
  LookupResult shell = platform_.LookUpShell();
  if (shell.outcome == LookupOutcome::WrongType) {
    view_.ShowMessage(WrongTypeMessage(), MessageIcon::Error);
    return std::nullopt;
  }
  if (shell.outcome != LookupOutcome::Installed) {
    view_.ShowMessage(notInstalled, MessageIcon::None);
    return std::nullopt;
  }
  return std::move(shell.serverPath);
}

void InstallerPresenter::InstallShell() {
  const LookupResult before = platform_.LookUpShell();
  if (before.outcome == LookupOutcome::WrongType)
    return view_.ShowMessage(WrongTypeMessage(), MessageIcon::Error);
  if (before.outcome == LookupOutcome::Installed)
    return view_.ShowMessage(kShellAlreadyInstalledText, MessageIcon::None);

  const InputBlock block(view_);
  const InstallOutcome installed = platform_.InstallPackage(shellPackagePath_);
  if (platform_.Closing()) return;
  if (installed.kind == ExitKind::Failure)
    return view_.ShowMessage(ShellFailureMessage(installed.lastRun), MessageIcon::Error);

  const LookupResult after = platform_.LookUpShell();
  if (after.outcome == LookupOutcome::WrongType)
    return view_.ShowMessage(WrongTypeMessage(), MessageIcon::Error);
  if (after.outcome == LookupOutcome::Installed) platform_.StartShell(after.serverPath);
}

void InstallerPresenter::InstallCities() {
  if (!InstalledShell(kInstallShellFirstText)) return;
  if (!view_.AnyCityTicked()) return view_.ShowMessage(kNoCityTickedText, MessageIcon::None);
  platform_.StartCityPass();
}

void InstallerPresenter::CancelCities() { platform_.CancelCityPass(); }

void InstallerPresenter::DeployViewer() {
  const std::optional<std::string> serverPath = InstalledShell(kInstallShellFirstForViewerText);
  if (!serverPath) return;

  const DeploymentFolders folders = MakeDeploymentFolders(platform_.InstallerFolder(), *serverPath);
  WaitCursor wait(view_);
  for (const DeploymentAction& action : DeploymentPlan(folders)) {
    if (action.kind == DeploymentAction::Kind::CreateFolder) {
      platform_.CreateFolder(action.destination);
      continue;
    }
    if (std::optional<std::string> error = platform_.CopyWithTime(action.source, action.destination)) {
      wait.Restore();
      return view_.ShowMessage(*error, MessageIcon::Error);
    }
    // Not reported when it fails, like the time and the attributes: the
    // copy itself is in place.
    if (action.usersMayWrite) platform_.GrantUsersReadWrite(action.destination);
  }
  platform_.SaveDesktopShortcut(folders.viewer + kViewerExecutable);
  wait.Restore();
  view_.ShowMessage(kViewerDeployedText, MessageIcon::None);
}

}  // namespace tarni::installer
