// The setup window's own look: rounded panels, gradient buttons and check
// boxes. The controls stay standard BUTTON and STATIC windows (keyboard,
// BM_GETCHECK/BM_SETCHECK, accessibility); only their painting is ours.
#pragma once
#include <windows.h>

namespace tarni::installer::skin {

inline constexpr COLORREF kPanelFace = RGB(223, 223, 227);
inline constexpr COLORREF kBorder = RGB(128, 128, 128);
inline constexpr int kCornerWidth = 10;

// A rounded panel with a 2-pixel grey border; the corners outside the
// rounding keep the button-face colour.
void PaintPanel(HDC dc, const RECT& bounds);

// Paints an owner-drawn button (BS_OWNERDRAW) from its WM_DRAWITEM; the
// picture, if any, stands left of the caption, 2 pixels apart (at 96 DPI;
// every length of the look grows with the screen's DPI).
void PaintButton(const DRAWITEMSTRUCT& item, HICON picture);

// Hover tracking for an owner-drawn button (the gradient under the mouse),
// and Enter pressing a focused button.
void AttachButton(HWND button);

// Makes a BS_AUTOCHECKBOX paint itself in the same look. onChange is called
// on the window's thread with the new state whenever the check changes.
using CheckChanged = void (*)(void* context, HWND box, bool checked);
void AttachCheckBox(HWND box, CheckChanged onChange, void* context);

// Makes a SS_NOTIFY static behave as a link: hand cursor, focusable with
// Tab, Space or Enter clicks it, focus rectangle when focused.
void AttachLink(HWND label);

}  // namespace tarni::installer::skin
