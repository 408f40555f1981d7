// Stand-in for the 2GIS map shell's automation server (type library GrymCore),
// used by tests and the demo: an in-process COM server for the shell
// application class. Settings come from HKCU\Software\TarniTests\MapShell
// (see mapshell_control.h) and are read when an application object is created.
#include <windows.h>

#include <new>

#include "GrymCore_TLB.h"
#include "shell_objects.h"

namespace {

std::shared_ptr<const standin::Config> LoadConfig() {
  return std::make_shared<const standin::Config>(standin::Config{tarni::mapshell::ReadSettings()});
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != grym::CLSID_ShellApplication) return CLASS_E_CLASSNOTAVAILABLE;
  // A shell that is slow to start, or never does.
  if (const DWORD delay = tarni::mapshell::ReadSettings().startDelayMs) Sleep(delay);
  auto* factory = standin::NewClassFactory(LoadConfig);
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// The stand-in stays loaded for the life of the process: objects are never
// freed (see Object::Release), so unloading would leave dangling tables.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

}  // extern "C"
