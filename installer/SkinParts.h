// The parts the setup window's drawn controls share: colour and rectangle
// conversions, the rounded shape, shadowed captions, the focus rectangle,
// hover tracking, painting through an off-screen bitmap, and the subclass
// that gives a control its look. Each drawn control lives in a file of its
// own (SkinButton.cpp, SkinCheckBox.cpp, SkinLink.cpp).
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "Skin.h"
#include "tarni/installer/skin.h"
#include "tarni/win/gdi.h"
#include "tarni/win/subclass.h"
#include "tarni/win/text.h"

namespace tarni::installer::skin {

COLORREF Ref(Colour c);
Colour FromRef(COLORREF c);
RECT Ref(const Rect& r);
Size SizeOf(const RECT& r);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);

// A rounded rectangle with antialiased corners: `outside` beyond the
// rounding, the grey border, and the vertical gradient inside.
void PaintRounded(HDC dc, const RECT& r, Rounding rounding, Colour outside, const Gradient& fill);
// Caption with the white shadow one pixel down and right.
void DrawShadowedText(HDC dc, const std::wstring& text, const Rect& where, bool enabled);
Size TextSize(HDC dc, const std::wstring& text);
// The dotted focus rectangle.
void DrawFocus(HDC dc, const Rect& focus);
// Mouse enter and leave, for the face under the mouse; true when `hot`
// changed.
bool TrackHover(HWND hwnd, UINT msg, bool& hot);
// Whether the keyboard message asking for a dialog code is a key down of one
// of the given keys.
bool AsksForKey(LPARAM lParam, WPARAM key1, WPARAM key2);
void NotifyParent(HWND hwnd, WORD code);
// For messages on which the standard control may paint at once: ours
// paints after.
LRESULT RepaintAfter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The control's font (owned by its parent window).
HGDIOBJ ControlFont(HWND hwnd);
RECT ClientRect(HWND hwnd);

// Paints through an off-screen bitmap, so a repaint does not flicker.
template <typename Paint>
void Buffered(HDC target, const RECT& client, Paint paint) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  const win::MemoryDC dc(target);
  const win::Bitmap bitmap(CreateCompatibleBitmap(target, w, h));
  const win::SelectedObject selected(dc.get(), bitmap.get());
  paint(dc.get());
  BitBlt(target, 0, 0, w, h, dc.get(), 0, 0, SRCCOPY);
}

// Subclasses the control with its look's procedure and state; throws when
// the system refuses.
template <class State, win::StatefulProc<State> Proc>
void Subclass(HWND control, State state) {
  if (!win::SubclassControl<State, Proc>(control, std::move(state)))
    throw std::runtime_error(win::Narrow(win::SystemErrorText(GetLastError())));
}

// The drawn controls, each from its own file.
void DressButton(HWND button);                               // SkinButton.cpp
void DressCheckBox(HWND box, const CheckChanged& onChange);  // SkinCheckBox.cpp
void DressLink(HWND label);                                  // SkinLink.cpp

}  // namespace tarni::installer::skin
