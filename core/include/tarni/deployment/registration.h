// How the deployment registers the viewer with Windows for the positions it
// reads from files and links: "Open with" for .gpx and .kml files, geo:
// links, and the capabilities through which Windows offers the viewer in its
// default-programs settings. Nothing here takes a default away from the user
// or another program: an extension's default stays as it is (the viewer is
// one more program in its "Open with" list), and the geo: scheme is created
// only where nobody holds it. Everything written is recorded so that the
// uninstaller removes exactly that.
#pragma once
#include <string>
#include <vector>

#include "tarni/deployment/uninstall_entry.h"

namespace tarni::deployment {

// The registry paths, under HKEY_LOCAL_MACHINE (64-bit view on 64-bit
// Windows, where the shell looks for them).
inline constexpr const char* kProgId = "TarniGPS.Position";
inline constexpr const char* kClassesKey = "Software\\Classes";
inline constexpr const char* kCapabilitiesKey = "Software\\TarniGPS\\Capabilities";
inline constexpr const char* kApplicationKey = "Software\\TarniGPS";
inline constexpr const char* kRegisteredApplicationsKey = "Software\\RegisteredApplications";
inline constexpr const char* kApplicationName = "TarniGPS";
inline constexpr const char* kPositionTypeName = "Положение автомобиля TarniGPS";
// The file kinds and link scheme the viewer registers for.
inline constexpr const char* kRegisteredExtensions[] = {".gpx", ".kml"};
inline constexpr const char* kGeoScheme = "geo";

// One value to write: a text (REG_SZ), or an empty value of no type
// (REG_NONE, what an OpenWithProgids entry is).
struct RegistryValue {
  std::string name{};  // empty: the key's default value
  std::string text{};
  bool none = false;
  bool operator==(const RegistryValue&) const = default;
};

// One key to create (or open) under HKLM with its values, and what the
// record says of it once written.
struct RegistryWrite {
  std::string key{};  // under HKLM, e.g. "Software\Classes\TarniGPS.Position"
  std::vector<RegistryValue> values{};
  std::vector<InstalledItem> recorded{};
  bool operator==(const RegistryWrite&) const = default;
};

// The command Windows runs for a file or link: the quoted viewer and the
// quoted argument.
std::string OpenCommand(const std::string& viewerPath);

// What a deployment of the viewer at `viewerPath` writes, in order. With
// geoTaken (HKEY_CLASSES_ROOT already has a geo key: Windows', the user's
// or another program's) the scheme's own key is left alone; the
// capabilities still offer the viewer for it.
std::vector<RegistryWrite> RegistrationPlan(const std::string& viewerPath, bool geoTaken);

// "HKLM\<key>", as the record writes registry paths.
std::string RecordedKeyPath(const std::string& key);

}  // namespace tarni::deployment
