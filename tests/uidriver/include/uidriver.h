// UI driver for Windows tests: starts a program, finds its windows and
// controls, and acts on them as a user would (keys through SendInput, mouse
// clicks at a control's centre), reading texts, focus, selection, check
// states, message boxes and on-screen colours back.
//
// Works across processes under Wine: texts are read with WM_GETTEXT (which
// crosses processes for edit boxes, unlike GetWindowTextW), keys carry their
// scan codes (without them Wine drops the character), and the input thread is
// attached to the target's before focusing.
//
// Every wait is bounded; functions that wait take a timeout in milliseconds.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarni/win/handles.h"

namespace tarni::uidriver {

inline constexpr DWORD kDefaultTimeout = 10000;

// Polls `condition` every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultTimeout);

// A started program. The destructor kills it if it is still running.
class Process {
 public:
  Process() = default;
  Process(HANDLE process, DWORD id) : process_(process), id_(id) {}
  ~Process() { Kill(); }
  Process(Process&& other) noexcept
      : process_(std::move(other.process_)), id_(std::exchange(other.id_, 0)) {}
  Process& operator=(Process&& other) noexcept;

  explicit operator bool() const { return static_cast<bool>(process_); }
  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }
  bool Running() const;
  // Waits for the exit; returns the exit code, or nullopt on timeout.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = kDefaultTimeout);
  // Kills the process (if running) and waits for it to be gone.
  void Kill();

 private:
  tarni::win::UniqueHandle process_;
  DWORD id_ = 0;
};

struct LaunchOptions {
  std::wstring arguments;         // appended after the quoted program path
  std::wstring workingFolder;     // empty: the driver's own
  // Extra environment variables (NAME, value) on top of the driver's own,
  // e.g. TMP and TEMP to give the program its own temporary-files folder.
  std::vector<std::pair<std::wstring, std::wstring>> environment;
};

// Starts `program` (CreateProcessW, command line "\"program\" arguments").
// Returns an empty Process on failure; LastLaunchError() then gives the
// system's error code of the last attempt in this thread.
Process Launch(const std::wstring& program, const LaunchOptions& options = {});
DWORD LastLaunchError();

// A visible top-level window of process `processId` whose class and caption
// match (an empty text matches any). Waits until it appears.
HWND WaitForWindow(DWORD processId, const std::wstring& className, const std::wstring& caption,
                   DWORD timeoutMs = kDefaultTimeout);
// All visible top-level windows of the process.
std::vector<HWND> TopLevelWindows(DWORD processId);

// Child control by identifier (searches the whole tree, not only direct
// children).
HWND Control(HWND parent, int id);
// First descendant with this class and text (an empty text matches any).
HWND FindControl(HWND parent, const std::wstring& className, const std::wstring& text = L"");
std::wstring ClassName(HWND window);

// Texts.
std::wstring Text(HWND window);                 // WM_GETTEXT
bool SetText(HWND window, const std::wstring& text);  // WM_SETTEXT, no typing involved

// Focus and keyboard.
// Makes `control`'s top-level window the foreground window and puts the
// keyboard focus into `control`, as a click would.
bool Focus(HWND control);
// The window that has the keyboard focus in the thread owning `anyWindow`.
HWND FocusedControl(HWND anyWindow);
// Waits until the focus is in `control`.
bool WaitForFocus(HWND control, DWORD timeoutMs = kDefaultTimeout);

enum Modifier : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };
// Presses and releases one virtual key with the modifiers held, through
// SendInput to whatever has the focus.
void PressKey(WORD virtualKey, unsigned modifiers = kNone);
// Types printable ASCII text (letters, digits, signs, blanks) key by key.
void TypeKeys(const std::wstring& text);
// Focuses `control`, selects its whole text (Ctrl+A does not work in every
// edit, so EM_SETSEL) and types `text` over it.
bool TypeInto(HWND control, const std::wstring& text);
// Waits until the target thread has processed the input sent so far.
void Settle(HWND anyWindow, DWORD timeoutMs = 2000);

// Mouse and buttons.
// Clicks the left button at the centre of `control` (SendInput with
// absolute coordinates), after bringing its window to the front.
bool Click(HWND control);
// Clicks the right button at the centre of `control`, bringing its window
// to the front first.
bool RightClick(HWND control);
// Moves the pointer to the centre of `control` and leaves it there.
bool Hover(HWND control);
// BM_CLICK, for buttons that a pointer cannot reach.
void PushButton(HWND button);
// Check box state (BM_GETCHECK): BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
LRESULT CheckState(HWND checkBox);
// Clicks the check box until it shows `checked`; returns false if it would not.
bool SetChecked(HWND checkBox, bool checked);

// Selection of an edit box (EM_GETSEL): start and end.
std::pair<DWORD, DWORD> Selection(HWND edit);

// Clipboard. Puts Unicode text on it, as another program's Copy would;
// false when the clipboard could not be opened or written.
bool SetClipboardText(const std::wstring& text);
// The clipboard's Unicode text; nothing when it holds none or cannot be
// opened.
std::optional<std::wstring> ClipboardText();

// Message boxes (top-level dialogs, class "#32770", of the target process).
enum class Icon { kNone, kError, kWarning, kInformation, kQuestion, kUnknown };
struct MessageBoxInfo {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring text;  // the static control with identifier 0xFFFF
  Icon icon = Icon::kNone;
  std::vector<std::wstring> buttons;
  explicit operator bool() const { return window != nullptr; }
};
// Waits for a message box of the process; empty when none came.
MessageBoxInfo WaitForMessageBox(DWORD processId, DWORD timeoutMs = kDefaultTimeout);
// Any message box of the process right now (no wait).
MessageBoxInfo CurrentMessageBox(DWORD processId);
// Presses the box's OK button (or its only button) and waits until it is gone.
bool CloseMessageBox(const MessageBoxInfo& box, DWORD timeoutMs = kDefaultTimeout);
// True if no message box of the process appears within `ms`.
bool NoMessageBoxFor(DWORD processId, DWORD ms);

// Screen colours. Reads from the screen as drawn (the window must be
// uncovered). Rectangles are in the control's client coordinates.
COLORREF PixelAt(HWND control, int x, int y);
// Every distinct colour in the control's client area.
std::vector<COLORREF> Colours(HWND control);
// True if some pixel of the control's client area has exactly this colour.
bool ShowsColour(HWND control, COLORREF colour);

// Saves a screenshot of the whole screen as a BMP file (for diagnosing a
// failed test).
bool SaveScreenshot(const std::wstring& path);

}  // namespace tarni::uidriver
