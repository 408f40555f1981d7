// Program entry of the coordinate viewer: enter COM's single-threaded
// apartment, create the main window (which then has the installed bases read
// off its thread), run the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "BaseTableLoad.h"
#include "MainUnit.h"
#include "StartMarks.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace {

// How long the program, its window gone, lets a load still under way stop
// and release what it holds before it ends anyway.
constexpr DWORD kLoadStopMs = 200;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  tarni::viewer::StartMark("entry");
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  // Reads the installed bases while the window is in use; the window starts
  // it once it is shown.
  tarni::viewer::BaseTableLoad bases;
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
