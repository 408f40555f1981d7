/* Stand-in for a system that refuses to make a window (out of window
 * handles or desktop heap), for the installer's window tests: a hook library
 * that a test sets as a global WH_CBT hook, so that Windows loads it into
 * the GUI processes of the desktop. In a process whose environment has
 * TARNI_REFUSE_CONTROL=<id>, the creation of the child window with that
 * control ID is refused; everything else goes through untouched. */
#include <windows.h>

#include <stdlib.h>

static int refused = -1;

__declspec(dllexport) LRESULT CALLBACK RefuseControl(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    if (refused < 0) {
      wchar_t value[16];
      const DWORD n = GetEnvironmentVariableW(L"TARNI_REFUSE_CONTROL", value, 16);
      refused = n > 0 && n < 16 ? _wtoi(value) : 0;
    }
    const CBT_CREATEWNDW *create = (const CBT_CREATEWNDW *)lParam;
    if (refused > 0 && (create->lpcs->style & WS_CHILD) && (INT_PTR)create->lpcs->hMenu == refused) return 1;
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}
