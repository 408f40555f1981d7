// Message boxes with the core's message icons.
#include "tarni/win/message_box.h"

namespace tarni::win {

// Shows a modal box with an OK button, translating the message's icon into the matching MB_ICON
// style; no icon, or an unknown value, adds no style bits.
UINT MessageBoxIconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
    case MessageIcon::Warning:
      return MB_ICONWARNING;
    case MessageIcon::Error:
      return MB_ICONERROR;
    case MessageIcon::None:
      break;
  }
  return 0;
}

void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, MessageIcon icon) {
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MessageBoxIconStyle(icon));
}

}  // namespace tarni::win
