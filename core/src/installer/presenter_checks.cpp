// The deployment's checks before its first copy: the recorded version and
// the programs using the files to be replaced.
#include "tarni/installer/presenter.h"
#include "tarni/installer/upgrade_check.h"
#include "tarni/paths.h"

namespace tarni::installer {
namespace {

// A folder as the messages name it: without its closing backslash.
std::string FolderName(std::string folder) {
  if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

std::string UninstallerFolderOpenMessage(const std::string& folder) {
  return "Программа GPS навигации не установлена: папку «" + FolderName(folder) +
         "» могут изменять не только администраторы. Удалите эту папку и повторите установку.";
}

std::string FolderNotMadeMessage(const std::string& folder, const std::string& systemText) {
  std::string text = "Программа GPS навигации не установлена: не удалось создать папку";
  if (!folder.empty()) text += " «" + FolderName(folder) + "»";
  text += ".";
  if (!systemText.empty()) text += " " + systemText;
  return text;
}

bool InstallerPresenter::UninstallerFolderReady(const deployment::DeploymentFolders& folders, Written& written) {
  // Its parent is the system's Program Files folder; without one there is
  // no place the uninstall entry may name.
  const bool known = folders.uninstaller != std::string(deployment::kUninstallerFolderName) + "\\";
  std::optional<std::string> refusal;
  if (!known) {
    refusal = FolderNotMadeMessage({}, {});
  } else {
    const InstallerPlatform::MadeFolder made = platform_.MakeFolder(folders.uninstaller);
    if (made.kind == InstallerPlatform::MadeFolder::Kind::Failed) {
      refusal = FolderNotMadeMessage(folders.uninstaller, made.error);
    } else if (made.kind == InstallerPlatform::MadeFolder::Kind::Found) {
      // One that an earlier deployment made (or accepted) is in its record,
      // which only administrators may write; any other is taken only as
      // long as no ordinary user may change it.
      bool recorded = false;
      if (const auto record = platform_.ReadUninstallRecord())
        for (const deployment::InstalledItem& item : deployment::ParseRecord(*record))
          recorded =
              recorded || (item.kind == deployment::ItemKind::Folder && SamePath(item.path, folders.uninstaller));
      const auto rights =
          recorded ? std::vector<deployment::FolderRights>{} : platform_.ReadFolderRights(folders.uninstaller, false);
      if (!recorded && (rights.empty() || deployment::OpenToUsers(rights.front())))
        refusal = UninstallerFolderOpenMessage(folders.uninstaller);
    }
  }
  if (refusal) {
    view_.ShowMessage(*refusal, MessageIcon::Error);
    Report(kDeploymentStep, StepResult::Failed, *refusal);
    return false;
  }
  // Removed with the uninstaller, once it has ended.
  written.items.push_back({.kind = deployment::ItemKind::Folder, .path = folders.uninstaller});
  return true;
}

bool InstallerPresenter::ReadyToDeploy(const deployment::DeploymentFolders& folders) {
  const std::optional<std::string> recorded = platform_.InstalledVersion();
  if (!MayDeployOver(recorded, deployment::ProductVersion(), options_.force)) {
    const std::string text = NewerVersionMessage(*recorded, deployment::ProductVersion());
    view_.ShowMessage(text, MessageIcon::Error);
    Report(kDeploymentStep, StepResult::Failed, text);
    return false;
  }
  std::vector<std::string> replaced;
  for (const DeploymentAction& action : DeploymentPlan(folders))
    if (action.kind == DeploymentAction::Kind::Copy) replaced.push_back(action.destination);
  // Asked again after each Retry: the user may have closed one and opened
  // another meanwhile.
  for (;;) {
    const std::vector<std::string> users = platform_.ProgramsUsing(replaced);
    if (users.empty()) return true;
    const std::string text = FilesInUseMessage(users);
    if (!view_.AskRetry(text)) {
      Report(kDeploymentStep, options_.silent ? StepResult::Failed : StepResult::Cancelled, text);
      return false;
    }
  }
}

}  // namespace tarni::installer
