// Shell location lookup, on the Windows registry and file system.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/installer/shell_lookup.h"
#include "tarni/win/handles.h"

namespace tarni::installer {

// Where this process reads class registrations: the machine's classes when
// it runs elevated or with the Administrators group enabled in its token.
ClassesRoot ClassesRootForThisProcess();

// Opens the shell class's local-server key read-only under the root, in
// the given registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY); an empty
// key when it cannot be opened.
win::UniqueKey OpenServerKey(ClassesRoot root, REGSAM view);

// Reads the registration in the 32-bit registry view first, then the 64-bit
// one, below the root that this process may trust (the machine's classes
// when it runs elevated or as an administrator). The key is closed before
// return.
LookupResult LookUpShell();
LookupResult LookUpShell(ClassesRoot root);

}  // namespace tarni::installer
