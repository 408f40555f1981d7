// The parts the drawn controls share.
#include "SkinParts.h"

namespace tarni::installer::skin {

COLORREF Ref(Colour c) { return RGB(c.red, c.green, c.blue); }
Colour FromRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }
RECT Ref(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Size SizeOf(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A rounded rectangle with antialiased corners: `outside` beyond the
// rounding, the grey border, and the vertical gradient inside. Straight runs
// are filled whole; only corner pixels are blended.
void PaintRounded(HDC dc, const RECT& r, Rounding rounding, Colour outside, const Gradient& fill) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int y = 0; y < h; ++y) {
    const Colour inner = GradientAt(fill, y, h);
    const RoundedRow row = RoundedRowAt(w, h, rounding.radius, rounding.border, y);
    for (const RoundedRun& run : row.runs)
      FillSolid(dc, RECT{r.left + run.from, r.top + y, r.left + run.to, r.top + y + 1},
                Ref(run.paint == RoundedPaint::Border ? kBorder : inner));
    for (const BlendedPixel& p : row.blended)
      SetPixelV(dc, r.left + p.x, r.top + y, Ref(CornerPixel(outside, kBorder, inner, p)));
  }
}

// Caption with the white shadow one pixel down and right.
void DrawShadowedText(HDC dc, const std::wstring& text, const Rect& where, bool enabled) {
  constexpr UINT kFormat = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_NOCLIP;
  SetBkMode(dc, TRANSPARENT);
  RECT r = Ref(where);
  RECT shadow = r;
  OffsetRect(&shadow, 1, 1);
  SetTextColor(dc, Ref(kTextShadow));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, kFormat);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kFormat);
}

Size TextSize(HDC dc, const std::wstring& text) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  return SizeOf(r);
}

// The dotted focus rectangle.
void DrawFocus(HDC dc, const Rect& focus) {
  SetTextColor(dc, Ref(kFocusDots));
  SetBkColor(dc, Ref(kFocusGaps));
  const RECT r = Ref(focus);
  DrawFocusRect(dc, &r);
}

// Mouse enter and leave, for the face under the mouse; true when `hot`
// changed.
bool TrackHover(HWND hwnd, UINT msg, bool& hot) {
  if (msg == WM_MOUSEMOVE && !hot) {
    hot = true;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    return true;
  }
  if (msg == WM_MOUSELEAVE) {
    hot = false;
    return true;
  }
  return false;
}

// Whether the keyboard message asking for a dialog code is a key down of one
// of the given keys.
bool AsksForKey(LPARAM lParam, WPARAM key1, WPARAM key2) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  return msg && msg->message == WM_KEYDOWN && (msg->wParam == key1 || msg->wParam == key2);
}

void NotifyParent(HWND hwnd, WORD code) {
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// For messages on which the standard control may paint at once: ours
// paints after.
LRESULT RepaintAfter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return r;
}

// The control's font (owned by its parent window).
HGDIOBJ ControlFont(HWND hwnd) { return reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)); }

RECT ClientRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

}  // namespace tarni::installer::skin
