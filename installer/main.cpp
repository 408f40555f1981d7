// Program entry of the setup program.
#include <objbase.h>
#include <windows.h>

#include "InstallMain.h"
#include "tarni/setup/elevated_com.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tarni::win::RestrictDllSearchToSystem();
  int code = 0;
  {
    // The window's thread is a single-threaded apartment for the file dialog
    // and the shell link.
    const tarni::win::ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    tarni::setup::SetElevatedComSecurity();
    auto form = tarni::installer::TInstallForm::Create(instance);
    if (!form) return 1;
    code = form->RunMessageLoop();
    // The one place where the worker ends: the window is gone, the worker
    // was told to stop when it began closing and its waits ended then, so the
    // form's destructor joins its thread. A package that is installing goes
    // on as a process of its own.
    form.reset();
  }
  ExitProcess(static_cast<UINT>(code));
}
