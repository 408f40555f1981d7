// A small window for testing the UI driver itself: two edit boxes, a button
// that shows an error message box, a check box and two coloured labels.
// Stands in for no outside system; it is the driver's own fixture.
#include <windows.h>

namespace {

// Opens one fixed window with child controls whose reactions can be checked from another process.
// The message loop in wWinMain feeds WindowProc, which builds the controls on creation and then
// tells them apart by the identifiers below. Leaving the first edit copies its text to the
// read-only one, the two buttons open modal boxes, and the labels get their colours when they ask
// for them.
enum : int { kEdit = 10, kSecond = 11, kEcho = 12, kShowBox = 20, kPlainBox = 21, kCheck = 30, kBlue = 40, kRed = 41 };

HWND Create(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
            int h, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Create(window, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120, 22, kEdit);
      Create(window, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 40, 120, 22, kSecond);
      // Without WS_TABSTOP, Tab passes over this box and both push buttons.
      Create(window, L"EDIT", L"", WS_BORDER | ES_READONLY, 10, 70, 120, 22, kEcho);
      Create(window, L"BUTTON", L"Show box", BS_PUSHBUTTON, 150, 10, 100, 26, kShowBox);
      Create(window, L"BUTTON", L"Plain box", BS_PUSHBUTTON, 150, 130, 100, 26, kPlainBox);
      Create(window, L"BUTTON", L"Tick", BS_AUTOCHECKBOX | WS_TABSTOP, 150, 45, 100, 20, kCheck);
      Create(window, L"STATIC", L"BLUE BLUE", 0, 150, 75, 120, 24, kBlue);
      Create(window, L"STATIC", L"RED RED", 0, 150, 105, 120, 24, kRed);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kEdit && HIWORD(wParam) == EN_KILLFOCUS) {
        // Holds 63 characters and the terminator; longer text is cut in the echo.
        wchar_t text[64] = {};
        GetDlgItemTextW(window, kEdit, text, 64);
        SetDlgItemTextW(window, kEcho, text);
      } else if (LOWORD(wParam) == kPlainBox && HIWORD(wParam) == BN_CLICKED) {
        MessageBoxW(window, L"plain", L"Driver test", MB_OK);
      } else if (LOWORD(wParam) == kShowBox && HIWORD(wParam) == BN_CLICKED) {
        MessageBoxW(window, L"\u041F\u0440\u0438\u0432\u0435\u0442, box", L"Driver test",
                    MB_OK | MB_ICONERROR);
        // MessageBoxW returns only after the box is dismissed, so this text proves that the box is
        // gone.
        SetDlgItemTextW(window, kSecond, L"closed");
        HWND edit = GetDlgItem(window, kEdit);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // A read-only edit sends this message too, so only the two labels are coloured and the rest
      // get the default.
      if (id == kBlue || id == kRed) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, id == kBlue ? RGB(0, 0, 255) : RGB(255, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // The brush fills behind the text and belongs to the system, so it is not deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = WindowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"DriverTestWindow";
  RegisterClassW(&cls);
  HWND window = CreateWindowExW(0, L"DriverTestWindow", L"Driver test",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100,
                                300, 200, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  SetFocus(GetDlgItem(window, kEdit));
  MSG msg;
  // Ends on WM_QUIT (0) and also on an error (-1).
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Gives the window dialog keys such as Tab. A message handled here is already dispatched and
    // must not be dispatched again.
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}
