// The run command's walk through the installer for a machine without a
// display (scripts/run installer): in the installer's window that the
// script has started from the medium it installs the stand-in shell, closes
// the shell's window when it shows, deploys the viewer and leaves the
// installer's message about it on screen for the screenshot.
//
//   deploy-demo
//
// Prints the message's text (UTF-8). Exit code 0 when the deployment said
// it was done, 1 when a step did not come.
#include <windows.h>

#include <cstdio>
#include <string>

#include "installer_driver.h"
#include "tarni/win/text.h"
#include "uidriver.h"

namespace ui = tarni::uidriver;

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "deploy-demo: %s\n", what);
  return 1;
}

}  // namespace

int wmain() {
  HWND window = nullptr;
  ui::WaitUntil([&] {
    window = FindWindowW(L"TInstallForm", tarni::test::kInstallerCaption);
    return window && IsWindowVisible(window);
  }, 60000);
  if (!window) return Fail("the installer's window did not come");
  DWORD installer = 0;
  GetWindowThreadProcessId(window, &installer);

  ui::PushButton(ui::Control(window, tarni::test::kSetupGISCore));
  HWND shell = nullptr;
  if (!ui::WaitUntil([&] { return (shell = FindWindowW(L"TarniStandinShell", nullptr)) != nullptr; }, 120000))
    return Fail("the installed shell was not started");
  PostMessageW(shell, WM_CLOSE, 0, 0);
  if (!ui::WaitUntil([&] { return !IsWindow(shell) && IsWindowEnabled(window); }, 30000))
    return Fail("the installer did not come back after the shell");

  ui::PushButton(ui::Control(window, tarni::test::kSetupGPS));
  const ui::MessageBoxInfo box = ui::WaitForMessageBox(installer, 60000);
  if (!box) return Fail("no message after the deployment");
  std::printf("%s\n", tarni::win::Narrow(box.text).c_str());
  return box.text == L"Программа GPS навигации установлена" ? 0 : 1;
}
