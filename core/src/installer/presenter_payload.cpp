// The checks against the medium's payload list before a step uses the
// medium's files: the shell package's entry, and the deployment's sources
// read through a handle before anything is written.
#include "tarni/installer/presenter.h"

namespace tarni::installer {

std::optional<PayloadFile> InstallerPresenter::ListedShellPackage() {
  const std::optional<PayloadList> payload = platform_.PayloadFiles();
  std::string text = kMediumIncompleteText;
  if (payload) {
    if (const PayloadFile* listed = FindPayloadFile(*payload, kPayloadShellPackage)) return *listed;
    text = PayloadRefusedMessage(shellPackagePath_, PayloadVerdict::NotListed);
  }
  view_.ShowMessage(text, MessageIcon::Error);
  Report(kShellStep, StepResult::Failed, text);
  return std::nullopt;
}

bool InstallerPresenter::PayloadMatches(const deployment::DeploymentFolders& folders) {
  payload_ = platform_.PayloadFiles();
  std::string text;
  if (!payload_) text = kMediumIncompleteText;
  for (const DeploymentAction& action : DeploymentPlan(folders)) {
    if (!text.empty()) break;
    if (action.kind != DeploymentAction::Kind::Copy) continue;
    // A file that cannot be read (or is not there) is reported by its copy,
    // as before: nothing of it can be copied.
    const DigestResult read = platform_.ReadDigest(action.source);
    if (read.error) continue;
    const PayloadVerdict verdict =
        CheckPayloadFile(FindPayloadFile(*payload_, action.payloadName), read.size, read.sha256);
    if (verdict != PayloadVerdict::Listed)
      text = DeploymentRefusedMessage(PayloadRefusedMessage(action.source, verdict));
  }
  if (text.empty()) return true;
  view_.ShowMessage(text, MessageIcon::Error);
  Report(kDeploymentStep, StepResult::Failed, text);
  return false;
}

}  // namespace tarni::installer
