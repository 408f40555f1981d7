// The record of what a deployment wrote: one line per item, kept in the
// uninstall entry, read by the uninstaller to remove exactly that.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarni::deployment {

// One thing a deployment wrote.
enum class ItemKind {
  File,       // a copy: removed only while its size and SHA-256 are as recorded
  Rewritten,  // a copy that the viewer rewrites (Tarni.bin): removed whatever it holds
  Folder,     // a folder the deployment made: removed when it is empty
  Shortcut,   // the desktop shortcut: removed while it points at the recorded viewer
  // A registry key of ours under HKLM, removed with everything in it; with
  // a target (the open command it was given), only while its
  // shell\open\command still runs that.
  RegistryKey,
  // One value (the target names it) that we put into a key shared with
  // others; the key, and the one above it, go too when nothing is left in them.
  RegistryValue,
};

struct InstalledItem {
  ItemKind kind = ItemKind::File;
  std::string path{};      // full path, UTF-8
  std::uint64_t size = 0;  // File: bytes written
  std::string sha256{};    // File: 64 lowercase hexadecimal digits
  std::string target{};    // Shortcut: the viewer it points at; RegistryKey: its command (may be
                           // empty); RegistryValue: the value's name
  bool operator==(const InstalledItem&) const = default;
};

// The record's lines: "file|<path>|<size>|<sha256>", "rewritten|<path>",
// "folder|<path>", "shortcut|<path>|<target>", "regkey|HKLM\<key>|<command>"
// and "regvalue|HKLM\<key>|<name>". A bar cannot stand in a Windows path
// (nor in our keys, values and commands), so it parts the fields
// unambiguously.
std::string FormatItem(const InstalledItem& item);
// Nothing for a line that is not one of those, with a relative path, an
// empty field or a malformed size or digest: a record that a later version
// wrote, or one that was damaged, names nothing to remove.
std::optional<InstalledItem> ParseItem(std::string_view line);
std::vector<std::string> FormatRecord(const std::vector<InstalledItem>& items);
std::vector<InstalledItem> ParseRecord(const std::vector<std::string>& lines);

// What an earlier deployment recorded, updated by a later one: an item of
// the same kind and path takes the later one's place, the earlier ones that
// the later deployment did not write (another shell folder, a step it did
// not reach) are kept.
std::vector<InstalledItem> MergeRecords(const std::vector<InstalledItem>& earlier,
                                        const std::vector<InstalledItem>& later);

}  // namespace tarni::deployment
