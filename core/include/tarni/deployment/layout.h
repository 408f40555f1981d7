// What a deployment of the viewer writes and where: its folders, the files
// it copies in order, the grant on the one file users rewrite, and the
// desktop shortcut. The installer carries it out; the uninstaller knows the
// same names.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarni::deployment {

// Folders, each ending with a backslash. Paths are UTF-8.
struct DeploymentFolders {
  std::string source;   // installer folder + "ZERIrededez\"
  std::string shell;    // folder part of the shell's server path
  std::string plugins;  // shell + "Plugins\"
  std::string viewer;   // plugins + "Tarni Ostrel\"
  // The uninstaller's own folder: programFiles + "TarniGPS\", made by the
  // deployment with its protected permissions (or found with rights no
  // ordinary user has), wherever the shell lives.
  std::string uninstaller;
};

// installerFolder ends with a backslash; serverPath is the shell's
// executable; programFiles is the Program Files folder of the programs' own
// width (the one whose registry view holds the uninstall entry), ending
// with a backslash or not.
DeploymentFolders MakeDeploymentFolders(std::string_view installerFolder, std::string_view serverPath,
                                        std::string_view programFiles);

enum class Destination { Plugins, Viewer, Uninstaller };

struct CopyStep {
  const char* file;
  Destination destination;
  // The local Users group may read and rewrite the copy (the handoff file,
  // which the viewer rewrites beside itself under Program Files, where a
  // standard user may otherwise not write). The uninstaller removes such a
  // copy whatever it holds; every other copy only while it is as written.
  bool usersMayWrite = false;
};

// The group and the rights of that grant: BUILTIN\Users may read the file
// (FILE_GENERIC_READ: its data, attributes, extended attributes and
// permissions, and wait on it) and write its data (FILE_WRITE_DATA,
// FILE_APPEND_DATA), which is all the viewer needs to open the file, write
// its 16 bytes at offset 0 and set its end. Not given: changing its
// attributes or extended attributes (a user who made it read-only or hidden
// would break every user's viewer and the next deployment), deleting it,
// executing it, or changing its permissions or owner. On that file alone.
inline constexpr const char* kUsersSid = "S-1-5-32-545";
inline constexpr std::uint32_t kFileGenericRead = 0x00120089;
inline constexpr std::uint32_t kFileWriteData = 0x00000002;
inline constexpr std::uint32_t kFileAppendData = 0x00000004;
inline constexpr std::uint32_t kUsersFileRights = kFileGenericRead | kFileWriteData | kFileAppendData;

// Whether the grant is still to be made, given the rights that entries of
// the file's own (not inherited) list already allow the Users group. A file
// that a deployment replaced is new and carries only inherited entries, so
// each deployment grants again; an entry already allowing those rights (an
// administrator's own, or one left on a file that was not replaced) is kept
// as it is: nothing is added, doubled or narrowed.
bool NeedsUsersGrant(std::uint32_t explicitlyAllowed);

// In copying order; the viewer folder is created after the first step. The
// uninstaller comes last, once everything it is to remove is in place, into
// its own folder (made before any copy).
const std::array<CopyStep, 6>& CopyList();

inline constexpr const char* kShortcutName = "TarniGPS.lnk";
inline constexpr const char* kShortcutDescription = "Программа для определения положения по GPS координатам";
inline constexpr const char* kViewerExecutable = "Lokamir.exe";
// The uninstaller, copied into its own folder under Program Files.
inline constexpr const char* kUninstallerExecutable = "Uninstall.exe";
inline constexpr const char* kUninstallerFolderName = "TarniGPS";

// The shortcut's file for a desktop folder as the shell names it, with one
// backslash between; nothing when the folder is unknown (empty).
std::optional<std::string> ShortcutPath(std::string_view desktopFolder);

}  // namespace tarni::deployment
