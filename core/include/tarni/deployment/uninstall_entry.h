// The entry in Windows' list of installed programs that the viewer
// deployment registers; it carries the record of what the deployment wrote
// (record.h), which the uninstaller reads to remove exactly that.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tarni/deployment/record.h"

namespace tarni::deployment {

// HKLM\<kUninstallKey>, in the registry view of the program's own width
// (64-bit for x86_64, 32-bit for i686).
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarniGPS";
inline constexpr const char* kProductName = "TarniGPS";
inline constexpr const char* kPublisher = "TarniGPS";
// The uninstaller's switch that asks nothing.
inline constexpr const char* kSilentSwitch = "/S";
// The entry's value holding the record (REG_MULTI_SZ, one item a line).
inline constexpr const char* kRecordValue = "TarniGPSItems";
// The entry's value holding the deployed version: what deployment tools
// detect, and what a later deployment compares with its own.
inline constexpr const char* kVersionValue = "DisplayVersion";

// The build's version, "major.minor.patch.tweak".
const char* ProductVersion();

// One value of the entry.
struct EntryValue {
  enum class Type { Text, Number, TextList };
  std::string name{};
  Type type = Type::Text;
  std::string text{};
  std::uint32_t number = 0;
  std::vector<std::string> list{};
  bool operator==(const EntryValue&) const = default;
};

// The entry after a deployment into `viewerFolder` (ending with a
// backslash) that wrote `bytes` in its copies on the local date
// `installDate` ("YYYYMMDD"), with the uninstaller in `uninstallerFolder`
// (ending with a backslash); `items` is the whole record.
struct EntryFacts {
  std::string version;
  std::string viewerFolder;
  std::uint64_t bytes = 0;
  std::vector<InstalledItem> items;
  std::string installDate{};
  std::string uninstallerFolder{};
};
std::vector<EntryValue> UninstallEntryValues(const EntryFacts& facts);

// KiB, rounded up, as EstimatedSize counts.
std::uint32_t EstimatedSizeKiB(std::uint64_t bytes);

}  // namespace tarni::deployment
