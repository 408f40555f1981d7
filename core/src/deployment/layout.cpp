// Deployment folders, copy list and shortcut file.
#include "tarni/deployment/layout.h"

#include "tarni/paths.h"

namespace tarni::deployment {

// Works out where a deployment puts its files and which files go where. MakeDeploymentFolders
// builds nested folders: viewer lies in plugins, plugins in shell, and shell comes from the
// server's path. The parts are joined directly, so installerFolder must already end in a
// backslash; only programFiles gets a missing one added.
DeploymentFolders MakeDeploymentFolders(std::string_view installerFolder, std::string_view serverPath,
                                        std::string_view programFiles) {
  DeploymentFolders f;
  f.source = std::string(installerFolder) + "ZERIrededez\\";
  f.shell = FolderPart(serverPath);
  f.plugins = f.shell + "Plugins\\";
  f.viewer = f.plugins + "Tarni Ostrel\\";
  f.uninstaller = std::string(programFiles);
  if (!f.uninstaller.empty() && f.uninstaller.back() != '\\') f.uninstaller += '\\';
  f.uninstaller += std::string(kUninstallerFolderName) + "\\";
  return f;
}

// Each step names a destination rather than a path. The table is built on the first call and the
// returned reference stays valid afterwards.
const std::array<CopyStep, 6>& CopyList() {
  static const std::array<CopyStep, 6> steps = {{
      {"Markolin.dgxpi", Destination::Plugins},
      {"Tarni.bin", Destination::Viewer, true},
      {"Markolin.dll", Destination::Viewer},
      {kViewerExecutable, Destination::Viewer},
      {"point_f.png", Destination::Viewer},
      {kUninstallerExecutable, Destination::Uninstaller},
  }};
  return steps;
}

// Compares with the whole mask, not with zero, so a partial grant still counts as needing one.
bool NeedsUsersGrant(std::uint32_t explicitlyAllowed) {
  return (explicitlyAllowed & kUsersFileRights) != kUsersFileRights;
}

// An empty folder gives no path; the test must come first, since back() needs a character to read.
std::optional<std::string> ShortcutPath(std::string_view desktopFolder) {
  if (desktopFolder.empty()) return std::nullopt;
  std::string path(desktopFolder);
  if (path.back() != '\\') path += '\\';
  return path + kShortcutName;
}

}  // namespace tarni::deployment
