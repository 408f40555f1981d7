// Command-line use of the UI driver for scripts (the run command's
// screenshots): waits for a program's window and types into its controls as
// a user would, then presses Enter in the last one.
//
//   uidriver-type <window class> <caption> <control id>=<text>...
//
// The texts are typed key by key (printable ASCII). Exit code 0 when every
// text arrived, 1 when the window or a control was not found or a text did
// not arrive, 2 on a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "uidriver.h"

namespace ui = tarni::uidriver;

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    fwprintf(stderr, L"usage: uidriver-type <window class> <caption> <control id>=<text>...\n");
    return 2;
  }
  HWND window = nullptr;
  ui::WaitUntil([&] { return (window = FindWindowW(argv[1], argv[2])) != nullptr && IsWindowVisible(window); },
                30000);
  if (!window) {
    fwprintf(stderr, L"uidriver-type: no window of class %ls\n", argv[1]);
    return 1;
  }
  HWND last = nullptr;
  for (int i = 3; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const size_t equals = arg.find(L'=');
    if (equals == std::wstring::npos) return 2;
    HWND control = ui::Control(window, _wtoi(arg.substr(0, equals).c_str()));
    if (!control || !ui::TypeInto(control, arg.substr(equals + 1))) {
      fwprintf(stderr, L"uidriver-type: could not type into control %ls\n", arg.substr(0, equals).c_str());
      return 1;
    }
    last = control;
  }
  if (last) {
    ui::PressKey(VK_RETURN);
    ui::Settle(last);
  }
  return 0;
}
