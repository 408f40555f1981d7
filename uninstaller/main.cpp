// Program entry of the uninstaller: removes what the viewer deployment
// wrote, as the uninstall entry's record names it ("/S" or "/quiet": asking
// nothing), holding the lock against another setup or removal meanwhile;
// or, started as the second stage of its own removal, removes the original.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "SelfRemoval.h"
#include "WinPlatform.h"
#include "tarni/setup/elevated_com.h"
#include "tarni/setup/run_lock.h"
#include "tarni/uninstaller/presenter.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(tarni::win::Narrow(list[i]));
  LocalFree(list);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  tarni::win::RestrictDllSearchToSystem();
  using namespace tarni::uninstaller;
  const CommandLine line = ParseCommandLine(Arguments());
  if (line.finish) {
    FinishRemoval(line.finish->waitFor, tarni::win::Widen(line.finish->original), line.finish->andFolder);
    ExitProcess(0);
  }
  int code = kNotAllRemoved;
  {
    const tarni::setup::RunLock lock;
    if (!lock.held()) {
      if (!line.silent) WinUninstallView().ShowMessage(tarni::deployment::kAnotherRunText, MessageIcon::Warning);
      ExitProcess(kAnotherRun);
    }
    // The shortcut is read through the shell's link object.
    const tarni::win::ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    tarni::setup::SetElevatedComSecurity();
    WinUninstallView view;
    WinUninstallPlatform platform;
    try {
      code = UninstallPresenter(view, platform, line.silent).Run();
    } catch (const std::exception& e) {
      if (!line.silent) view.ShowMessage(e.what(), MessageIcon::Error);
    }
  }
  ExitProcess(static_cast<UINT>(code));
}
