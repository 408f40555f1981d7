// The base of both programs' main windows: the window class, creation with
// the object bound to its window at WM_NCCREATE, destruction, the error
// boundary around every message, the message loop with dialog keys (Tab,
// Shift+Tab, arrows between tab stops) and the focus memory across
// activation.
#pragma once
#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "tarni/win/text.h"

namespace tarni::win {

// Shows an error that escaped a handler in a modal box with the error icon,
// then returns: the program goes on.
class ErrorBoundary {
 public:
  // caption: the box's title; unknownText: the text for an error that
  // carries none.
  ErrorBoundary(std::wstring caption, std::wstring unknownText)
      : caption_(std::move(caption)), unknownText_(std::move(unknownText)) {}

  const std::wstring& caption() const { return caption_; }
  void Show(HWND owner, const std::wstring& text) const {
    MessageBoxW(owner, text.c_str(), caption_.c_str(), MB_OK | MB_ICONERROR);
  }

  // Runs the body; an error escaping it is shown, owned by `owner`, and 0
  // returned.
  template <typename Body>
  LRESULT Run(HWND owner, Body&& body) const noexcept {
    try {
      return body();
    } catch (const std::exception& error) {
      Show(owner, Widen(error.what()));
    } catch (...) {
      Show(owner, unknownText_);
    }
    return 0;
  }

 private:
  std::wstring caption_;
  std::wstring unknownText_;
};

// A main window: its class and its frame. The class has the program's icon
// (resource iconId, large and small), the arrow cursor and the button-face
// background.
struct MainWindowSpec {
  HINSTANCE instance = nullptr;
  const wchar_t* className = L"";
  int iconId = 0;
  const wchar_t* caption = L"";
  DWORD style = 0;
  DWORD exStyle = 0;
  SIZE client{};  // designed at 96 DPI
  // Where the outer frame's top left corner is designed to be, moved inward
  // only as far as needed to keep the window whole on the work area;
  // without a place, the window is centred on the screen.
  std::optional<POINT> place;
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

  // Runs the message loop until WM_QUIT, with the dialog keys for this
  // window; returns the quit code.
  int RunMessageLoop();

 protected:
  Window(std::wstring errorCaption, std::wstring unknownErrorText)
      : errors_(std::move(errorCaption), std::move(unknownErrorText)) {}
  // Destroys the window if it is still there, without calling the derived
  // object, which is gone by now; a derived class whose window must go
  // before its own members calls DestroyNow first.
  virtual ~Window();

  // Registers the class (its procedure is the base's) and creates the
  // window, its client area scaled to the screen's DPI; HandleMessage sees
  // WM_CREATE with Handle() set. False when either failed.
  bool CreateMainWindow(const MainWindowSpec& description);
  void DestroyNow();

  // The window's control with that identifier; null when there is none.
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  // Every message but WM_NCDESTROY and WM_ACTIVATE, inside the error
  // boundary; unhandled ones go to DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  const ErrorBoundary& errors() const { return errors_; }

  HWND hwnd_ = nullptr;
  // The control that gets the focus when the window is activated again:
  // the one that had it when the window was last deactivated.
  HWND lastFocus_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Like a dialog: the focus comes back to the control that had it, unless
  // the window is minimised or takes no input now.
  bool OnActivate(WPARAM wParam);

  ErrorBoundary errors_;
};

}  // namespace tarni::win
