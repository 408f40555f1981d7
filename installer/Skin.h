// The setup window's own look: rounded panels, gradient buttons, check
// boxes and a link. The controls stay standard BUTTON and STATIC windows
// (keyboard, BM_GETCHECK/BM_SETCHECK, accessibility); only their painting is
// ours, from the colours and geometry of tarni/installer/skin.h.
#pragma once
#include <windows.h>

#include <functional>

#include "tarni/win/controls.h"

namespace tarni::installer::skin {

// A rounded panel with a 2-pixel grey border; the corners outside the
// rounding keep the button-face colour.
void PaintPanel(HDC dc, const RECT& bounds);

// Paints an owner-drawn button (BS_OWNERDRAW) that Dress gave its look,
// from its WM_DRAWITEM, with its picture, if any, left of the caption.
void DrawButton(const DRAWITEMSTRUCT& item, HICON picture);

// Called on the window's thread whenever a check box's tick changes, by a
// click, a key or BM_SETCHECK: the one way its state is followed.
using CheckChanged = std::function<void(HWND box, bool checked)>;

// Gives a control of the window its kind's look and behaviour: an
// owner-drawn button fades under the mouse and is pressed by Enter; a check
// box paints itself and reports each change of its tick to onChange; a label
// that notifies (SS_NOTIFY) is a link, focusable, clicked by Space or Enter.
// Other controls stay as they are. Throws when the system refuses.
void Dress(HWND control, const win::ControlSpec& row, const CheckChanged& onChange);

}  // namespace tarni::installer::skin
