// The main windows' base.
#include "tarni/win/window.h"

#include <algorithm>

#include "tarni/win/dpi.h"

namespace tarni::win {

// Binds a C++ object to its window and carries messages between them. CreateMainWindow passes the
// object along, WM_NCCREATE stores its address in the window's user data, and WindowProc finds it
// there for later messages. Controls' commands go to their table rows and other messages to the
// derived class, until WM_NCDESTROY cuts the tie. The destructor cuts it first, so the messages of
// that late destruction get default handling instead of reaching a derived part that no longer
// exists.
Window::~Window() {
  if (!hwnd_) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

void Window::DestroyNow() {
  // The object is still bound, so the derived class sees the messages of the destruction.
  // WM_NCDESTROY then clears hwnd_, which leaves the destructor nothing to do.
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::CreateMainWindow(const MainWindowSpec& description) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = description.instance;
  windowClass.hIcon = LoadIconW(description.instance, MAKEINTRESOURCEW(description.iconId));
  // Shared: the system frees it with the program, and the class holds it
  // for the program's whole run.
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(description.instance, MAKEINTRESOURCEW(description.iconId), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is given as its index plus one, so that index 0 differs from no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = description.className;
  // A class already registered is accepted, so a second window can be made from it.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  RECT frame{0, 0, ScaleToScreen(description.client.cx), ScaleToScreen(description.client.cy)};
  AdjustWindowRectEx(&frame, description.style, FALSE, description.exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int left = 0, top = 0;
  if (description.place) {
    left = description.place->x;
    top = description.place->y;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (work.right > work.left) {
      // With a work area from 0 to 1920, a width of 800 placed at 1300 would end at 2100 and moves
      // to 1120. A window wider than the area starts at its left edge, so the caption's start
      // stays visible.
      if (left + width > work.right) left = std::max<int>(work.left, work.right - width);
      if (top + height > work.bottom) top = std::max<int>(work.top, work.bottom - height);
    }
  } else {
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  return CreateWindowExW(description.exStyle, description.className, description.caption, description.style, left, top, width, height,
                         nullptr, nullptr, description.instance, this) != nullptr;
}

void Window::ReportCreationFailure(const std::string& reason) {
  creationReported_ = true;
  ShowMessageBox(nullptr, Widen(WindowCreationFailedMessage(creationFailedText_, reason)), errors_.caption(),
                 MessageIcon::Error);
}

// Returning -1 makes the system destroy the window, and CreateWindowExW then gives null. No
// exception may leave here, as the caller is the system's own code.
LRESULT Window::RunCreate() noexcept {
  try {
    OnCreate();
    return 0;
  } catch (const std::exception& error) {
    ReportCreationFailure(error.what());
  } catch (...) {
    ReportCreationFailure({});
  }
  return -1;
}

void Window::MakeControls(std::vector<ControlSpec> table, const ControlResources& resources) {
  // Kept before the controls are made, so that a command sent during their creation already finds
  // its row.
  controls_ = std::move(table);
  CreateControls(hwnd_, controls_, resources);
}

// Returns a copy, so a running command stays alive even if it replaces the table.
Command Window::CommandOf(int id) const {
  const ControlSpec* row = FindControl(controls_, id);
  return row ? row->command : Command();
}

int Window::RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The handle is tested anew for each message, since the one before may have destroyed the
    // window.
    if (hwnd_ && accelerators_ && TranslateAcceleratorW(hwnd_, accelerators_, &message)) continue;
    if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

bool Window::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // If the focus is on the window itself or elsewhere, the control remembered earlier is kept.
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    return false;
  }
  // The high word is nonzero while the window is minimised. The remembered control may have been
  // destroyed since, hence IsWindow.
  if (HIWORD(wParam) || !IsWindowEnabled(hwnd_) || !lastFocus_ || !IsWindow(lastFocus_)) return false;
  SetFocus(lastFocus_);
  // Tells WindowProc to skip the default handling, which would put the focus on the window itself.
  return true;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set before any further message, so Handle() already works in WM_CREATE.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no object is bound yet.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      // The last message of a window: both directions of the tie are cleared so that neither side
      // keeps a dead address.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
      if (self->OnActivate(wParam)) return 0;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE:
      return self->RunCreate();
    case WM_COMMAND:
      // A control's command (lParam names the control), to its row.
      if (const Command command = lParam ? self->CommandOf(LOWORD(wParam)) : Command()) {
        const int code = HIWORD(wParam);
        return self->errors_.Run(hwnd, [&]() -> LRESULT {
          command(code);
          return 0;
        });
      }
      break;
  }
  // Also receives commands from menus and accelerators, whose lParam is 0, and those of controls
  // whose row has no command.
  return self->errors_.Run(hwnd, [&] { return self->HandleMessage(message, wParam, lParam); });
}

}  // namespace tarni::win
