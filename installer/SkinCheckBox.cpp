// The setup window's check box: a rounded box with a drawn tick, which
// reports every change of its tick.
#include "SkinParts.h"
#include "tarni/win/dpi.h"

namespace tarni::installer::skin {
namespace {

// Puts its own painting and hover on a check box whose tick, focus and keys stay with the standard
// control. CheckBoxProc sees each message first: paint requests go to PaintCheckBox, which reads
// the tick and pushed state back from the control, and messages that may alter the look are
// forwarded and followed by a repaint. The state holds just the hover flag and the callback, so
// the tick is never stored twice.
struct CheckBoxState {
  bool hot = false;
  CheckChanged onChange;
};

void PaintCheckBox(HWND hwnd, HDC target, const CheckBoxState& state) {
  const RECT client = ClientRect(hwnd);
  Buffered(target, client, [&](HDC dc) {
    const int dpi = win::ScreenDpi();
    FillSolid(dc, client, Ref(kPanelFace));
    // One value carries several flags, so each is tested with its own mask: a ticked box held down
    // has both BST_CHECKED (1) and BST_PUSHED (4) set, and gets the pushed face as well as the
    // mark.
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
      // Declared after the pen, so it is destroyed first; a pen must not be deleted while it is
      // selected into a device context.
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
      // Reports the background as erased: PaintCheckBox fills the whole client area itself, and a
      // separate erase would flicker.
      return 1;
    case BM_SETCHECK: {
      // Every change of the tick comes here: a click or Space on an auto
      // check box sets its own check with this message, as the program does.
      const LRESULT r = RepaintAfter(hwnd, msg, wParam, lParam);
      // Asked after the control has handled the message, so the callback gets the tick as it now
      // stands. It runs inside the sender's BM_SETCHECK call, even when the value set was already
      // there.
      state.onChange(hwnd, SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // The result is not needed, because the fall-through repaints either way.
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

}  // namespace

// onChange is copied into the state and must hold a callable: calling an empty std::function
// throws.
void DressCheckBox(HWND box, const CheckChanged& onChange) {
  Subclass<CheckBoxState, CheckBoxProc>(box, {false, onChange});
}

}  // namespace tarni::installer::skin
