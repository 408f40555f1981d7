// Painting of the setup window's panels, buttons, check boxes and link.
#include "Skin.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "tarni/installer/rounded_shape.h"
#include "tarni/win/gdi.h"

namespace tarni::installer::skin {
namespace {

struct Gradient {
  COLORREF top, bottom;
};
constexpr Gradient kRest{RGB(255, 255, 255), RGB(175, 190, 209)};
constexpr Gradient kHot{RGB(255, 255, 255), RGB(118, 148, 190)};
constexpr Gradient kPressed{RGB(214, 207, 198), RGB(247, 243, 235)};
constexpr COLORREF kCheckMark = RGB(0, 150, 0);
constexpr COLORREF kShadow = RGB(255, 255, 255);
// Lengths in pixels at 96 DPI; S() gives them at the screen's DPI.
constexpr int kBoxSize = 13;
constexpr int kBoxToCaption = 3;
constexpr int kPictureToCaption = 2;
constexpr int kPictureSize = 16;

int S(int pixels) { return win::ScaleToScreen(pixels); }
constexpr wchar_t kHotProperty[] = L"TarniSkinHot";

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

int Mix(int a, int b, int step, int steps) { return a + (b - a) * step / (steps > 1 ? steps - 1 : 1); }

COLORREF Blend(COLORREF a, COLORREF b, double t) {
  auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
             mix(GetBValue(a), GetBValue(b)));
}

Gradient Blend(Gradient a, Gradient b, double t) {
  return {Blend(a.top, b.top, t), Blend(a.bottom, b.bottom, t)};
}

COLORREF GradientAt(Gradient g, int y, int height) {
  return RGB(Mix(GetRValue(g.top), GetRValue(g.bottom), y, height),
             Mix(GetGValue(g.top), GetGValue(g.bottom), y, height),
             Mix(GetBValue(g.top), GetBValue(g.bottom), y, height));
}

// A rounded rectangle with antialiased corners: `outside` beyond the
// rounding, a grey border `border` pixels wide, and the vertical gradient
// inside. Straight runs are filled whole; only corner pixels are blended.
void PaintRounded(HDC dc, const RECT& r, int radius, int border, COLORREF outside, Gradient fill) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int y = 0; y < h; ++y) {
    const COLORREF inner = GradientAt(fill, y, h);
    const RoundedRow row = RoundedRowAt(w, h, radius, border, y);
    for (const RoundedRun& run : row.runs)
      FillSolid(dc, RECT{r.left + run.from, r.top + y, r.left + run.to, r.top + y + 1},
                run.paint == RoundedPaint::Border ? kBorder : inner);
    for (const BlendedPixel& p : row.blended) {
      // outside, border and inside, each weighted by its share of the pixel
      auto channel = [&](int o, int b, int i) {
        return static_cast<int>(o * (1 - p.outer) + b * (p.outer - p.inner) + i * p.inner + 0.5);
      };
      SetPixelV(dc, r.left + p.x, r.top + y,
                RGB(channel(GetRValue(outside), GetRValue(kBorder), GetRValue(inner)),
                    channel(GetGValue(outside), GetGValue(kBorder), GetGValue(inner)),
                    channel(GetBValue(outside), GetBValue(kBorder), GetBValue(inner))));
    }
  }
}

// Caption with the white shadow one pixel down and right.
void DrawShadowedText(HDC dc, const std::wstring& text, RECT r, UINT format, bool enabled) {
  SetBkMode(dc, TRANSPARENT);
  RECT shadow = r;
  OffsetRect(&shadow, 1, 1);
  SetTextColor(dc, kShadow);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

SIZE TextSize(HDC dc, const std::wstring& text) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  return {r.right - r.left, r.bottom - r.top};
}

constexpr wchar_t kLevelProperty[] = L"TarniSkinHotLevel";  // 0..kFull, how far faded in
constexpr int kFull = 1000;
constexpr int kFadeStep = 200;  // per tick: a medium fade of about a tenth of a second
constexpr UINT kFadeTimer = 1;

bool IsHot(HWND hwnd) { return GetPropW(hwnd, kHotProperty) != nullptr; }
double HotLevel(HWND hwnd) {
  return static_cast<double>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, kLevelProperty))) / kFull;
}

// Mouse enter and leave, for the gradient under the mouse.
bool TrackHover(HWND hwnd, UINT msg) {
  if (msg == WM_MOUSEMOVE && !IsHot(hwnd)) {
    SetPropW(hwnd, kHotProperty, reinterpret_cast<HANDLE>(1));
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    return true;
  }
  if (msg == WM_MOUSELEAVE) {
    RemovePropW(hwnd, kHotProperty);
    return true;
  }
  return false;
}

// One step of a button's fade towards its hover state; false when done.
bool FadeStep(HWND hwnd) {
  const INT_PTR level = reinterpret_cast<INT_PTR>(GetPropW(hwnd, kLevelProperty));
  const INT_PTR target = IsHot(hwnd) ? kFull : 0;
  const INT_PTR next = level < target ? std::min<INT_PTR>(target, level + kFadeStep)
                                      : std::max<INT_PTR>(target, level - kFadeStep);
  SetPropW(hwnd, kLevelProperty, reinterpret_cast<HANDLE>(next));
  return next != target;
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

// Answers WM_PAINT with the control's own painting.
LRESULT PaintNow(HWND hwnd, void (*paint)(HWND, HDC)) {
  const win::PaintDC dc(hwnd);
  paint(hwnd, dc.get());
  return 0;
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

// The dotted focus rectangle in black on white.
void DrawFocus(HDC dc, const RECT& focus) {
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &focus);
}

// --- buttons ---

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      if (TrackHover(hwnd, msg)) SetTimer(hwnd, kFadeTimer, 20, nullptr);
      break;
    case WM_TIMER:
      if (wParam != kFadeTimer) break;
      if (!FadeStep(hwnd)) KillTimer(hwnd, kFadeTimer);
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
    case WM_NCDESTROY:
      KillTimer(hwnd, kFadeTimer);
      RemovePropW(hwnd, kHotProperty);
      RemovePropW(hwnd, kLevelProperty);
      RemoveWindowSubclass(hwnd, ButtonProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// --- check boxes ---

struct CheckBoxHook {
  CheckChanged onChange;
  void* context;
};

void PaintCheckBox(HWND hwnd, HDC target) {
  RECT client;
  GetClientRect(hwnd, &client);
  Buffered(target, client, [&](HDC dc) {
    FillSolid(dc, client, kPanelFace);
    const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
    const bool enabled = IsWindowEnabled(hwnd);
    const int boxSize = S(kBoxSize);
    const int top = (client.bottom - boxSize) / 2;
    const RECT box{0, top, boxSize, top + boxSize};
    const Gradient g = (state & BST_PUSHED) ? kPressed : IsHot(hwnd) ? kHot : kRest;
    PaintRounded(dc, box, S(2), S(1), kPanelFace, g);
    if (state & BST_CHECKED) {
      const win::Pen pen(CreatePen(PS_SOLID, S(2), enabled ? kCheckMark : GetSysColor(COLOR_GRAYTEXT)));
      const win::SelectedObject selected(dc, pen.get());
      const POINT mark[] = {
          {box.left + S(3), top + S(6)}, {box.left + S(5), top + S(9)}, {box.left + S(10), top + S(3)}};
      Polyline(dc, mark, 3);
    }
    const win::SelectedObject font(dc, ControlFont(hwnd));
    const std::wstring text = WindowText(hwnd);
    const SIZE size = TextSize(dc, text);
    RECT textRect{boxSize + S(kBoxToCaption), (client.bottom - size.cy) / 2, 0, 0};
    textRect.right = textRect.left + size.cx;
    textRect.bottom = textRect.top + size.cy;
    DrawShadowedText(dc, text, textRect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_NOCLIP, enabled);
    if (GetFocus() == hwnd) {
      RECT focus{textRect.left - 1, textRect.top, std::min(textRect.right + 2, client.right),
                 textRect.bottom + 1};
      DrawFocus(dc, focus);
    }
  });
}

LRESULT CALLBACK CheckBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* hook = reinterpret_cast<CheckBoxHook*>(data);
  switch (msg) {
    case WM_PAINT:
      return PaintNow(hwnd, PaintCheckBox);
    case WM_PRINTCLIENT:
      PaintCheckBox(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case BM_SETCHECK: {
      const LRESULT r = RepaintAfter(hwnd, msg, wParam, lParam);
      hook->onChange(hook->context, hwnd, SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      TrackHover(hwnd, msg);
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
    case WM_NCDESTROY:
      RemovePropW(hwnd, kHotProperty);
      RemoveWindowSubclass(hwnd, CheckBoxProc, 0);
      delete hook;
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// --- link label ---

void PaintLink(HWND hwnd, HDC target) {
  RECT client;
  GetClientRect(hwnd, &client);
  Buffered(target, client, [&](HDC dc) {
    FillSolid(dc, client, kPanelFace);
    const win::SelectedObject font(dc, ControlFont(hwnd));
    const std::wstring text = WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT r = client;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    if (GetFocus() == hwnd) {
      const SIZE size = TextSize(dc, text);
      RECT focus{0, 0, std::min<LONG>(size.cx + 1, client.right), std::min<LONG>(size.cy + 1, client.bottom)};
      DrawFocus(dc, focus);
    }
  });
}

LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_PAINT:
      return PaintNow(hwnd, PaintLink);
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
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, LinkProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void PaintPanel(HDC dc, const RECT& bounds) {
  PaintRounded(dc, bounds, S(kCornerWidth / 2), S(2), GetSysColor(COLOR_BTNFACE),
               Gradient{kPanelFace, kPanelFace});
}

void PaintButton(const DRAWITEMSTRUCT& item, HICON picture) {
  const RECT& r = item.rcItem;
  Buffered(item.hDC, r, [&](HDC dc) {
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool enabled = !(item.itemState & ODS_DISABLED);
    const Gradient g = pressed ? kPressed : enabled ? Blend(kRest, kHot, HotLevel(item.hwndItem)) : kRest;
    PaintRounded(dc, r, S(kCornerWidth / 2), S(1), kPanelFace, g);

    const win::SelectedObject font(dc, ControlFont(item.hwndItem));
    const std::wstring text = WindowText(item.hwndItem);
    const SIZE size = text.empty() ? SIZE{0, 0} : TextSize(dc, text);
    const int pictureSize = S(kPictureSize);
    const int pictureWidth = picture ? pictureSize : 0;
    const int gap = picture && !text.empty() ? S(kPictureToCaption) : 0;
    const int shift = pressed ? 1 : 0;
    int x = (r.right - r.left - (pictureWidth + gap + size.cx)) / 2 + shift;
    const int middle = (r.bottom - r.top) / 2 + shift;
    if (picture) {
      DrawIconEx(dc, x, middle - pictureSize / 2, picture, pictureSize, pictureSize, 0, nullptr, DI_NORMAL);
      x += pictureWidth + gap;
    }
    if (!text.empty()) {
      RECT textRect{x, middle - size.cy / 2, x + size.cx, middle - size.cy / 2 + size.cy};
      DrawShadowedText(dc, text, textRect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_NOCLIP, enabled);
    }
    if (item.itemState & ODS_FOCUS) {
      RECT focus{r.left + S(3), r.top + S(3), r.right - S(3), r.bottom - S(3)};
      DrawFocus(dc, focus);
    }
  });
}

void AttachButton(HWND button) { SetWindowSubclass(button, ButtonProc, 0, 0); }

void AttachCheckBox(HWND box, CheckChanged onChange, void* context) {
  SetWindowSubclass(box, CheckBoxProc, 0, reinterpret_cast<DWORD_PTR>(new CheckBoxHook{onChange, context}));
}

void AttachLink(HWND label) { SetWindowSubclass(label, LinkProc, 0, 0); }

}  // namespace tarni::installer::skin
