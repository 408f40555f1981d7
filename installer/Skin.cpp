// Painting of the setup window's panels, buttons, check boxes and link.
#include "Skin.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tarni/installer/skin.h"
#include "tarni/win/dpi.h"
#include "tarni/win/gdi.h"
#include "tarni/win/subclass.h"
#include "tarni/win/text.h"

namespace tarni::installer::skin {
namespace {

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
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
               reinterpret_cast<LPARAM>(hwnd));
}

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

// --- buttons ---

struct ButtonState {
  bool hot = false;
  int fadeLevel = 0;  // how far the hover face has faded in
};

constexpr UINT_PTR kFadeTimer = 1;

// WM_DRAWITEM as the parent hands it back to the button (the reflected
// message of ATL's numbering), with the button's picture.
constexpr UINT kReflectedDrawItem = WM_USER + 0x1c00 + WM_DRAWITEM;
struct ButtonDrawing {
  const DRAWITEMSTRUCT* item;
  HICON picture;
};

void PaintButton(const DRAWITEMSTRUCT& item, HICON picture, const ButtonState& state) {
  const RECT& r = item.rcItem;
  Buffered(item.hDC, r, [&](HDC dc) {
    const int dpi = win::ScreenDpi();
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool enabled = !(item.itemState & ODS_DISABLED);
    PaintRounded(dc, r, ButtonRounding(dpi), kPanelFace, ButtonFace(pressed, enabled, state.fadeLevel));

    const win::SelectedObject font(dc, ControlFont(item.hwndItem));
    const std::wstring text = win::WindowText(item.hwndItem);
    const ButtonContent content{picture != nullptr, !text.empty(), text.empty() ? Size{} : TextSize(dc, text)};
    const ButtonLayout layout = LayOutButton(SizeOf(r), content, pressed, dpi);
    if (picture) {
      const Rect& p = layout.picture;
      DrawIconEx(dc, p.left, p.top, picture, p.right - p.left, p.bottom - p.top, 0, nullptr, DI_NORMAL);
    }
    if (content.caption) DrawShadowedText(dc, text, layout.caption, enabled);
    if (item.itemState & ODS_FOCUS) DrawFocus(dc, layout.focus);
  });
}


LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ButtonState& state) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      if (TrackHover(hwnd, msg, state.hot)) SetTimer(hwnd, kFadeTimer, kFadeTickMs, nullptr);
      break;
    case WM_TIMER:
      if (wParam != kFadeTimer) break;
      state.fadeLevel = NextFadeLevel(state.fadeLevel, state.hot);
      if (state.fadeLevel == (state.hot ? kFadeFull : 0)) KillTimer(hwnd, kFadeTimer);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      if (AsksForKey(lParam, VK_RETURN, VK_RETURN))
        return DefSubclassProc(hwnd, msg, wParam, lParam) | DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        NotifyParent(hwnd, BN_CLICKED);
        return 0;
      }
      break;
    case kReflectedDrawItem: {
      const auto* drawing = reinterpret_cast<const ButtonDrawing*>(lParam);
      PaintButton(*drawing->item, drawing->picture, state);
      return TRUE;
    }
    case WM_NCDESTROY:
      KillTimer(hwnd, kFadeTimer);
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// --- check boxes ---

struct CheckBoxState {
  bool hot = false;
  CheckChanged onChange;
};

void PaintCheckBox(HWND hwnd, HDC target, const CheckBoxState& state) {
  const RECT client = ClientRect(hwnd);
  Buffered(target, client, [&](HDC dc) {
    const int dpi = win::ScreenDpi();
    FillSolid(dc, client, Ref(kPanelFace));
    const LRESULT buttonState = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
    const bool enabled = IsWindowEnabled(hwnd);
    const win::SelectedObject font(dc, ControlFont(hwnd));
    const std::wstring text = win::WindowText(hwnd);
    const CheckBoxLayout layout = LayOutCheckBox(SizeOf(client), TextSize(dc, text), dpi);
    PaintRounded(dc, Ref(layout.box), CheckBoxRounding(dpi), kPanelFace,
                 CheckBoxFace((buttonState & BST_PUSHED) != 0, state.hot));
    if (buttonState & BST_CHECKED) {
      const win::Pen pen(
          CreatePen(PS_SOLID, layout.markWidth, enabled ? Ref(kCheckMark) : GetSysColor(COLOR_GRAYTEXT)));
      const win::SelectedObject selected(dc, pen.get());
      const POINT mark[] = {{layout.mark[0].x, layout.mark[0].y},
                            {layout.mark[1].x, layout.mark[1].y},
                            {layout.mark[2].x, layout.mark[2].y}};
      Polyline(dc, mark, 3);
    }
    DrawShadowedText(dc, text, layout.caption, enabled);
    if (GetFocus() == hwnd) DrawFocus(dc, layout.focus);
  });
}

LRESULT CheckBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, CheckBoxState& state) {
  switch (msg) {
    case WM_PAINT: {
      const win::PaintDC dc(hwnd);
      PaintCheckBox(hwnd, dc.get(), state);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintCheckBox(hwnd, reinterpret_cast<HDC>(wParam), state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case BM_SETCHECK: {
      // Every change of the tick comes here: a click or Space on an auto
      // check box sets its own check with this message, as the program does.
      const LRESULT r = RepaintAfter(hwnd, msg, wParam, lParam);
      state.onChange(hwnd, SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      TrackHover(hwnd, msg, state.hot);
      [[fallthrough]];
    case BM_SETSTATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
    case WM_UPDATEUISTATE:
      return RepaintAfter(hwnd, msg, wParam, lParam);
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// --- link label ---

struct LinkState {};

void PaintLink(HWND hwnd, HDC target) {
  const RECT client = ClientRect(hwnd);
  Buffered(target, client, [&](HDC dc) {
    FillSolid(dc, client, Ref(kPanelFace));
    const win::SelectedObject font(dc, ControlFont(hwnd));
    const std::wstring text = win::WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT r = client;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    if (GetFocus() == hwnd) DrawFocus(dc, LinkFocus(SizeOf(client), TextSize(dc, text)));
  });
}

LRESULT LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LinkState&) {
  switch (msg) {
    case WM_PAINT: {
      const win::PaintDC dc(hwnd);
      PaintLink(hwnd, dc.get());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_GETDLGCODE:
      if (AsksForKey(lParam, VK_RETURN, VK_SPACE)) return DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        NotifyParent(hwnd, STN_CLICKED);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
      return RepaintAfter(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

template <class State, win::StatefulProc<State> Proc>
void Subclass(HWND control, State state) {
  if (!win::SubclassControl<State, Proc>(control, std::move(state)))
    throw std::runtime_error(win::Narrow(win::SystemErrorText(GetLastError())));
}

}  // namespace

void PaintPanel(HDC dc, const RECT& bounds) {
  PaintRounded(dc, bounds, PanelRounding(win::ScreenDpi()), FromRef(GetSysColor(COLOR_BTNFACE)),
               Gradient{kPanelFace, kPanelFace});
}

void DrawButton(const DRAWITEMSTRUCT& item, HICON picture) {
  // The button paints itself, knowing how far its hover face has faded in.
  const ButtonDrawing drawing{&item, picture};
  SendMessageW(item.hwndItem, kReflectedDrawItem, 0, reinterpret_cast<LPARAM>(&drawing));
}

void Dress(HWND control, const win::ControlSpec& row, const CheckChanged& onChange) {
  switch (row.kind) {
    case win::ControlKind::Button:
      if ((row.style & BS_TYPEMASK) == BS_OWNERDRAW) Subclass<ButtonState, ButtonProc>(control, {});
      return;
    case win::ControlKind::CheckBox:
      Subclass<CheckBoxState, CheckBoxProc>(control, {false, onChange});
      return;
    case win::ControlKind::Label:
      if (row.style & SS_NOTIFY) Subclass<LinkState, LinkProc>(control, {});
      return;
    default:
      return;
  }
}

}  // namespace tarni::installer::skin
