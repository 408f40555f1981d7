// Program entry of the coordinate viewer: enter COM's single-threaded
// apartment, create the main window, run the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "MainUnit.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    tarni::viewer::TfMain form(instance);
    if (!form.Create(showCommand)) return 1;
    // Tab and Shift+Tab move between the tab stops as in a dialog.
    form.RunMessageLoop();
  } catch (const std::exception& error) {
    tarni::viewer::ShowErrorBox(nullptr, tarni::win::Widen(error.what()));
  }
  return 0;
}
