// COM in the programs that run with administrator rights (the setup
// program and the uninstaller): the process's COM security is set once,
// right after the main thread enters its apartment and before the first COM
// object arrives, so that objects from programs without those rights (the
// desktop's shell, the shell's link object) cannot bring their own
// marshalling code into this process.
#pragma once
#include <windows.h>

namespace tarni::setup {

// CoInitializeSecurity with the default access permissions, identify-level
// impersonation at most for the servers this process calls, and no custom
// marshalling (EOAC_NO_CUSTOM_MARSHAL). Call on the main thread after
// CoInitializeEx. Its result (RPC_E_TOO_LATE when an object came first).
HRESULT SetElevatedComSecurity();

}  // namespace tarni::setup
