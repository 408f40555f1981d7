// Where the coordinate viewer and the map plug-in go, and what is copied.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarni::install {

// Folders, each ending with a backslash. Paths are UTF-8.
struct DeploymentFolders {
  std::string source;   // installer folder + "ZERIrededez\"
  std::string shell;    // folder part of the shell's server path
  std::string plugins;  // shell + "Plugins\"
  std::string viewer;   // plugins + "Tarni Ostrel\"
};

// installerFolder ends with a backslash; serverPath is the shell's executable.
DeploymentFolders MakeDeploymentFolders(std::string_view installerFolder, std::string_view serverPath);

enum class Destination { Plugins, Viewer };

struct CopyStep {
  const char* file;
  Destination destination;
};

// In copying order; the viewer folder is created after the first step.
const std::array<CopyStep, 5>& CopyList();

inline constexpr const char* kShortcutName = "TarniGPS.lnk";
inline constexpr const char* kShortcutDescription = "Программа для определения положения по GPS координатам";
inline constexpr const char* kViewerExecutable = "Lokamir.exe";

// The shortcut's file for a desktop folder as the shell names it, with one
// backslash between; nothing when the folder is unknown (empty).
std::optional<std::string> ShortcutPath(std::string_view desktopFolder);

// "Cannot open file "%s". %s", "Cannot create file "%s". %s", and the same
// with "read" and "write"
std::string CannotOpenMessage(std::string_view path, std::string_view systemText);
std::string CannotCreateMessage(std::string_view path, std::string_view systemText);
std::string CannotReadMessage(std::string_view path, std::string_view systemText);
std::string CannotWriteMessage(std::string_view path, std::string_view systemText);

}  // namespace tarni::install
