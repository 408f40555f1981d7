// The base of the programs' main windows: the window class, creation with
// the object bound to its window at WM_NCCREATE, the one failure path of
// WM_CREATE, the controls' commands routed to their rows, destruction, the
// error boundary around every message, the message loop with dialog keys
// (Tab, Shift+Tab, arrows between tab stops) and the focus memory across
// activation.
#pragma once
#include <windows.h>

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarni/win/controls.h"
#include "tarni/win/message_box.h"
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
  void Show(HWND owner, const std::wstring& text) const { ShowMessageBox(owner, text, caption_, MessageIcon::Error); }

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

  // Runs the message loop until WM_QUIT, with the window's keys (below)
  // and the dialog keys for this window; returns the quit code.
  int RunMessageLoop();
  // Keys that the loop turns into this window's WM_COMMAND (lParam 0,
  // HIWORD 1) before the dialog keys see them; the table stays the
  // caller's, who keeps it while the loop runs.
  void UseAccelerators(HACCEL table) { accelerators_ = table; }

 protected:
  // creationFailedText: the first line of the error box of a window that
  // could not be made (WindowCreationFailedMessage).
  Window(std::wstring errorCaption, std::wstring unknownErrorText,
         std::string creationFailedText = kWindowCreationFailedText)
      : errors_(std::move(errorCaption), std::move(unknownErrorText)),
        creationFailedText_(std::move(creationFailedText)) {}
  // Destroys the window if it is still there, without calling the derived
  // object, which is gone by now; a derived class whose window must go
  // before its own members calls DestroyNow first.
  virtual ~Window();

  // Registers the class (its procedure is the base's) and creates the
  // window, its client area scaled to the screen's DPI; OnCreate runs at
  // WM_CREATE with Handle() set. False when either failed.
  bool CreateMainWindow(const MainWindowSpec& description);

  // What the window makes at WM_CREATE, its controls first. An error that
  // escapes it is the window's one failure path: the error box (without an
  // owner: the half-made window is never shown) with the creation-failure
  // text and the error's, then -1 ends the creation. A window that makes
  // nothing of its own need not override it.
  virtual void OnCreate() {}
  // The error box of a window that could not be made, with the reason (the
  // system's text, or empty when there is none).
  void ReportCreationFailure(const std::string& reason);
  bool creationReported() const { return creationReported_; }

  // Makes the controls of the table (CreateControls) and keeps the table:
  // a control's WM_COMMAND goes to its row's command.
  void MakeControls(std::vector<ControlSpec> table, const ControlResources& resources);
  std::span<const ControlSpec> controls() const { return controls_; }
  void DestroyNow();

  // The window's control with that identifier; null when there is none.
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  // Every message but WM_NCDESTROY, WM_ACTIVATE, WM_CREATE and a control's
  // command that its row handles, inside the error boundary; unhandled ones
  // go to DefWindowProcW.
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
  LRESULT RunCreate() noexcept;
  // The command of the control's row; empty when it has none.
  Command CommandOf(int id) const;

  ErrorBoundary errors_;
  HACCEL accelerators_ = nullptr;
  std::string creationFailedText_;
  bool creationReported_ = false;
  std::vector<ControlSpec> controls_;
};

}  // namespace tarni::win
