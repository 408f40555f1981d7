// What the entry fields share with any edit box: the clipboard's text and
// the edit menu. The menu is the window's own so that Undo and Paste follow
// the viewer's rules (a whole-position paste can be undone, and pasted into
// the read-only letter fields), which the edit box's built-in menu does not
// ask about.
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarni::viewer {

// The clipboard's Unicode text, at most its first `maxUnits` UTF-16 units
// (a surrogate pair is never cut in half); empty when it holds none or cannot
// be opened. A paste of a huge text is cut here, before any copy of it.
std::wstring ClipboardText(HWND owner, std::size_t maxUnits);

// Puts the text on the clipboard as Unicode text; false when the clipboard
// could not be opened or taken.
bool PutClipboardText(HWND owner, const std::wstring& text);

// Which commands of the edit menu can be chosen, and the forms the position
// can be copied in (the submenu "Копировать координаты").
struct EditMenuState {
  bool undo = false, cut = false, copy = false, paste = false, clear = false, selectAll = false;
  std::vector<std::wstring> copyForms;
};

// Shows the edit menu at `at` (screen coordinates) and sends the chosen
// command to `edit` as the edit box's own menu does: WM_UNDO, WM_CUT,
// WM_COPY, WM_PASTE, WM_CLEAR, or EM_SETSEL for the whole text. A copy form
// chosen is returned (its place in `copyForms`) for the caller to copy.
std::optional<std::size_t> ShowEditMenu(HWND edit, POINT at, const EditMenuState& state);

}  // namespace tarni::viewer
