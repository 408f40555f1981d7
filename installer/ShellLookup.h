// Shell location lookup, on the Windows registry and file system.
#pragma once
#include <string>

#include "tarni/install/shell_lookup.h"

namespace tarni::installer {

// Reads HKCR\CLSID\{shell class}\LocalServer32 read-only, in the 32-bit
// registry view first, then the 64-bit one. The key is closed before return.
install::LookupResult LookUpShell();

}  // namespace tarni::installer
