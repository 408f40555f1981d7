// The deployment's checks before its first copy: the recorded version and
// the programs using the files to be replaced.
#include "tarni/installer/presenter.h"
#include "tarni/installer/upgrade_check.h"

namespace tarni::installer {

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
