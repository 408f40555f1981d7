// Program entry of the coordinate viewer: DLLs from the system folder only,
// a second start's hand-over, then create the main window, enter COM's
// single-threaded apartment and have the installed bases (and a file given
// at the start) read off this thread, run the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>

#include "Arrivals.h"
#include "BaseTableLoad.h"
#include "MainUnit.h"
#include "StartMarks.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

// How long the program, its window gone, lets a load still under way stop
// and release what it holds before it ends anyway.
constexpr DWORD kLoadStopMs = 200;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Started by "Open with" and geo: links, the current folder may be any
  // folder of files: DLLs come from the system folder only (COM's servers
  // are loaded by their registered full paths).
  tarni::win::RestrictDllSearchToSystem();
  tarni::viewer::StartMark("entry");
  // A position given to a second start goes to the window already open; a
  // file is read for it only when a window of ours is there to take it.
  tarni::viewer::StartRequest request = tarni::viewer::ReadStartRequest(GetCommandLineW());
  if (request.given &&
      tarni::viewer::HandOverToRunningViewer([&] { return tarni::viewer::PositionToHandOver(request); }))
    return 0;
  // Entered once the window is up: nothing the window needs in order to
  // appear uses COM, and COM's libraries are loaded on first use (delay-load
  // imports), so they are loaded then and not before the window.
  std::optional<tarni::win::ComApartment> apartment;
  // Reads the installed bases while the window is in use; started once the
  // window is shown and painted.
  tarni::viewer::BaseTableLoad bases;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    tarni::viewer::TfMain form(instance, bases);
    if (!form.Create(showCommand)) return 1;
    // Before the first message is handled: the buttons' calls into the map
    // shell and the browser need this thread in its apartment.
    apartment.emplace(COINIT_APARTMENTTHREADED);
    tarni::viewer::StartMark("com");
    bases.Start();
    form.AcceptDrops();
    form.NameControls();
    form.OpenAtStart(request);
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
