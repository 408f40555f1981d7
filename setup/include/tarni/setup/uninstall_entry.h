// The uninstall entry in the registry: HKLM's list of installed programs,
// in the registry view of this build's width, written by the deployment and
// read and removed by the uninstaller.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tarni/deployment/uninstall_entry.h"

namespace tarni::setup {

// KEY_WOW64_64KEY in the x86_64 build, KEY_WOW64_32KEY in the i686 build:
// where Windows' list of programs looks for a program of that width.
REGSAM UninstallKeyView();

// Writes the values into the entry, creating it unless onlyIfPresent. The
// system error code, ERROR_SUCCESS when every value was written.
LSTATUS WriteUninstallEntry(const std::vector<deployment::EntryValue>& values, bool onlyIfPresent);

// The record's lines; nothing when there is no entry (an entry without a
// record gives no lines).
std::optional<std::vector<std::string>> ReadUninstallRecord();

// A text value of the entry; nothing when there is no entry or no such
// text value.
std::optional<std::string> ReadUninstallText(const char* name);

// Removes the entry; an entry that is gone already counts as removed.
LSTATUS DeleteUninstallEntry();

}  // namespace tarni::setup
