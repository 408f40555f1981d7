// The main windows' base.
#include "tarni/win/window.h"

namespace tarni::win {

Window::~Window() {
  if (!hwnd_) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

void Window::DestroyNow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::CreateMainWindow(WNDCLASSEXW windowClass, DWORD exStyle, const wchar_t* caption, DWORD style,
                              int x, int y, int width, int height) {
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  return CreateWindowExW(exStyle, windowClass.lpszClassName, caption, style, x, y, width, height, nullptr,
                         nullptr, windowClass.hInstance, this) != nullptr;
}

int Window::RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

bool Window::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    return false;
  }
  if (HIWORD(wParam) || !IsWindowEnabled(hwnd_) || !lastFocus_ || !IsWindow(lastFocus_)) return false;
  SetFocus(lastFocus_);
  return true;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
      if (self->OnActivate(wParam)) return 0;
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->errors_.Run(hwnd, [&] { return self->HandleMessage(message, wParam, lParam); });
}

}  // namespace tarni::win
