// The setup window's panels, and each control given its kind's look (the
// drawn controls live in SkinButton.cpp, SkinCheckBox.cpp and SkinLink.cpp).
#include "Skin.h"

#include "SkinParts.h"
#include "tarni/win/dpi.h"

namespace tarni::installer::skin {

void PaintPanel(HDC dc, const RECT& bounds) {
  PaintRounded(dc, bounds, PanelRounding(win::ScreenDpi()), FromRef(GetSysColor(COLOR_BTNFACE)),
               Gradient{kPanelFace, kPanelFace});
}

void Dress(HWND control, const win::ControlSpec& row, const CheckChanged& onChange) {
  switch (row.kind) {
    case win::ControlKind::Button:
      if ((row.style & BS_TYPEMASK) == BS_OWNERDRAW) DressButton(control);
      return;
    case win::ControlKind::CheckBox:
      DressCheckBox(control, onChange);
      return;
    case win::ControlKind::Label:
      if (row.style & SS_NOTIFY) DressLink(control);
      return;
    default:
      return;
  }
}

}  // namespace tarni::installer::skin
