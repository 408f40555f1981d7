// Shell location lookup and the installer folder, on the Windows registry
// and file system.
#pragma once
#include <string>

#include "tarni/install/shell_lookup.h"

namespace tarni::installer {

// Folder of the running executable, ending with a backslash.
std::wstring InstallerFolder();

// Reads HKCR\CLSID\{shell class}\LocalServer32 read-only, in the 32-bit
// registry view first, then the 64-bit one. The key is closed before return.
install::LookupResult LookUpShell();

}  // namespace tarni::installer
