// Program entry of the coordinate viewer: enter COM's single-threaded
// apartment, start reading the installed bases, create the main window, run
// the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "BaseTableLoad.h"
#include "MainUnit.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace {

// How long the program, its window gone, lets a load still under way stop
// and release what it holds before it ends anyway.
constexpr DWORD kLoadStopMs = 200;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  // The shell starts and lists its bases while the window is built and used.
  tarni::viewer::BaseTableLoad bases;
  bases.Start();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    tarni::viewer::TfMain form(instance, bases);
    if (!form.Create(showCommand)) return 1;
    // Tab and Shift+Tab move between the tab stops as in a dialog.
    form.RunMessageLoop();
  } catch (const std::exception& error) {
    tarni::viewer::ShowErrorBox(nullptr, tarni::win::Widen(error.what()));
  }
  // A shell that answers lets the load stop and release its objects; one
  // that does not is not waited for: the end of the process ends the thread
  // blocked in its call.
  bases.Abandon();
  bases.WaitForEnd(kLoadStopMs);
  return 0;
}
