// Deployment folders, copy list, shortcut file and copy error texts.
#include "tarni/installer/deployment.h"

#include "tarni/installer/package_run.h"
#include "tarni/installer/uninstall_entry.h"

namespace tarni::installer {
namespace {

std::string FileErrorMessage(std::string_view verb, std::string_view path, std::string_view systemText) {
  return "Cannot " + std::string(verb) + " file \"" + std::string(path) + "\". " + std::string(systemText);
}

}  // namespace

DeploymentFolders MakeDeploymentFolders(std::string_view installerFolder, std::string_view serverPath) {
  DeploymentFolders f;
  f.source = std::string(installerFolder) + "ZERIrededez\\";
  f.shell = FolderPart(serverPath);
  f.plugins = f.shell + "Plugins\\";
  f.viewer = f.plugins + "Tarni Ostrel\\";
  return f;
}

const std::array<CopyStep, 6>& CopyList() {
  static const std::array<CopyStep, 6> steps = {{
      {"Markolin.dgxpi", Destination::Plugins},
      {"Tarni.bin", Destination::Viewer, true},
      {"Markolin.dll", Destination::Viewer},
      {"Lokamir.exe", Destination::Viewer},
      {"point_f.png", Destination::Viewer},
      {kUninstallerExecutable, Destination::Viewer},
  }};
  return steps;
}

bool NeedsUsersGrant(std::uint32_t explicitlyAllowed) {
  return (explicitlyAllowed & kUsersFileRights) != kUsersFileRights;
}

std::optional<std::string> ShortcutPath(std::string_view desktopFolder) {
  if (desktopFolder.empty()) return std::nullopt;
  std::string path(desktopFolder);
  if (path.back() != '\\') path += '\\';
  return path + kShortcutName;
}

std::string CannotOpenMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("open", path, systemText);
}

std::string CannotCreateMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("create", path, systemText);
}

std::string CannotReadMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("read", path, systemText);
}

std::string CannotWriteMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("write", path, systemText);
}

std::string UsersGrantFailedMessage(std::string_view path, std::string_view systemText) {
  return "Не удалось разрешить пользователям запись в файл \"" + std::string(path) + "\". " +
         std::string(systemText) + "\nПользователи без прав администратора не смогут показать карту.";
}

}  // namespace tarni::installer
