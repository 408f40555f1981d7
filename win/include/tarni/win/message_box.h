// The programs' message boxes: a message's icon as the box's style.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/message.h"

namespace tarni::win {

// MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR, or 0 for none.
UINT MessageBoxIconStyle(MessageIcon icon);

// A modal box with an OK button and the message's icon.
void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, MessageIcon icon);

}  // namespace tarni::win
