// Windows described as data. A window's controls are rows of a table, as in
// a dialog template: what kind of control, its identifier, place and size
// designed at 96 DPI, text, extra style, font and picture. One routine makes
// them all, scaled to the screen's DPI, in the table's order, which is also
// their Tab order (a row with WS_TABSTOP is a tab stop) and their z-order
// (an earlier row lies above a later one). A row also names what its
// control's command does (its click); the window base (window.h) routes
// WM_COMMAND there. Here too: label fitting, and the texts of windows read
// and written as the core's UTF-8 or as UTF-16.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tarni/win/gdi.h"

namespace tarni::win {

// Each kind is a system class with its own styles; a row adds its own.
enum class ControlKind {
  Label,     // STATIC, one line, no prefix character; fitted to its text (FitLabel)
  Edit,      // EDIT, one line scrolling sideways, sunken edge
  Memo,      // EDIT, several lines, sunken edge
  Button,    // BUTTON, a push button (BS_OWNERDRAW in the row for one the window paints)
  CheckBox,  // BUTTON, ticked and unticked by its own clicks
  GroupBox,  // BUTTON, a captioned frame
  Picture,   // STATIC showing a bitmap (ShowBitmap), centred
  Frame,     // STATIC, an empty sunken frame
};

// A rectangle designed in pixels at 96 DPI.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

inline constexpr int kNoPicture = -1;

// What a control's command does, given its notification code (HIWORD of
// WM_COMMAND's wParam).
using Command = std::function<void(int code)>;

// A click: BN_CLICKED, which is also a notifying label's STN_CLICKED. With
// doubleClicks, a double click counts as one click too (BN_DOUBLECLICKED,
// STN_DBLCLK): owner-drawn buttons and notifying labels send it in place of
// the second click.
Command OnClick(std::function<void()> click, bool doubleClicks = false);

struct ControlSpec {
  ControlKind kind;
  int id;
  Box place;          // in the window's client area; a label's is its least size
  std::wstring text;
  DWORD style = 0;    // beyond the kind's own: WS_TABSTOP, ES_READONLY, WS_DISABLED, ...
  int font = 0;       // index into the window's fonts
  int picture = kNoPicture;  // a push button's picture: index into the window's pictures
  Command command{};         // what its command does; none: the command is not handled
};

// What the rows refer to by index.
struct ControlResources {
  std::span<const Font> fonts;
  std::span<const ImageList> pictures;  // one picture each, drawn left of the caption
};

// Makes every control of the table as a child of `parent`, in the table's
// order. A control that the system refuses ends the making with a
// std::runtime_error carrying the system's text (empty when it gave none);
// the controls made until then stay the parent's.
void CreateControls(HWND parent, std::span<const ControlSpec> table, const ControlResources& resources);

// Finds a row by its control identifier; null when there is none.
const ControlSpec* FindControl(std::span<const ControlSpec> table, int id);

// A label grows to its text where the text runs wider than designed (a
// substitute font, a longer caption): its width is the larger of the
// designed one and the text's with a little room for an italic overhang;
// its height is the designed one, or the font's for a label designed 0
// high, which is then sized to its text alone.
void FitLabel(HWND label, Box designed);

// The width in pixels of the control's text in its font.
int TextWidth(HWND control);

// Shows a bitmap in a Picture control without changing the control's size
// (the system would size it to the bitmap). The bitmap stays the caller's.
void ShowBitmap(HWND picture, HBITMAP bitmap);

// A window's text.
std::wstring WindowText(HWND window);
std::string WindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view utf8);

// A control's place in its parent's client area, in pixels.
RECT ControlRect(HWND control);

}  // namespace tarni::win
