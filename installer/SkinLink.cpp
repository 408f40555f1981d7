// The setup window's link: a notifying label, focusable, with the hand
// cursor, clicked by Space or Enter as well as by the mouse.
#include "SkinParts.h"

namespace tarni::installer::skin {
namespace {

// Turns a static label into a link that the keyboard can reach. LinkProc paints the text and focus
// rectangle through PaintLink, claims Enter and Space from the dialog, and sends the parent the
// same STN_CLICKED for them that a mouse click gives. It needs no state of its own; the empty
// struct fills the place Subclass requires.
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
      // TRUE ends the cursor handling here; default processing would set the arrow again.
      return TRUE;
    case WM_GETDLGCODE:
      // Claims these two key downs alone, so Tab still moves the focus. Unclaimed, Enter would go
      // to the dialog's default button.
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
      // A static control does not take the focus when clicked, so it is set here before the
      // default handling goes on.
      SetFocus(hwnd);
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void DressLink(HWND label) { Subclass<LinkState, LinkProc>(label, {}); }

}  // namespace tarni::installer::skin
