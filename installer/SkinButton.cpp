// The setup window's gradient push button: owner-drawn, its hover face
// fading in and out, pressed by Enter as well as by Space.
#include "SkinParts.h"
#include "tarni/win/dpi.h"

namespace tarni::installer::skin {
namespace {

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

}  // namespace

void DrawButton(const DRAWITEMSTRUCT& item, HICON picture) {
  // The button paints itself, knowing how far its hover face has faded in.
  const ButtonDrawing drawing{&item, picture};
  SendMessageW(item.hwndItem, kReflectedDrawItem, 0, reinterpret_cast<LPARAM>(&drawing));
}

void DressButton(HWND button) { Subclass<ButtonState, ButtonProc>(button, {}); }

}  // namespace tarni::installer::skin
