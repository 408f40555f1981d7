// The entry fields' subclasses: keys, exit, hemisphere clicks, paste, undo
// and the edit menu, each forwarded to the presenter.
#include "EntryFields.h"

#include <optional>
#include <stdexcept>

#include "EditCommands.h"
#include "tarni/position_text.h"
#include "tarni/viewer/keys.h"
#include "tarni/win/subclass.h"
#include "tarni/win/text.h"

namespace tarni::viewer {
namespace {

using win::Narrow;

struct NumberField {
  EntryFieldHost* host;
  Field field;
};

struct HemisphereField {
  EntryFieldHost* host;
  Hemisphere which;
};

// `editing`: the number field the menu belongs to, which a copy of the
// position normalises first.
void ShowFieldMenu(EntryFieldHost& host, HWND hwnd, LPARAM lParam, std::optional<Field> editing) {
  ViewerPresenter& presenter = host.Presenter();
  if (presenter.Busy()) return;
  // Like the edit box's own menu, it acts on the field it was opened on; the
  // field left runs its exit handling first, and a text there that is not a
  // number keeps the focus and opens no menu.
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (!host.RunPendingExit() || GetFocus() != hwnd) return;
  }
  POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (lParam == -1) {  // from the keyboard: below the field
    RECT frame = {};
    GetWindowRect(hwnd, &frame);
    at = {frame.left, frame.bottom};
  }
  DWORD start = 0, end = 0;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool editable = !(GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY);
  const bool selection = start != end;
  EditMenuState state;
  state.undo = presenter.CanUndo() || (editable && SendMessageW(hwnd, EM_CANUNDO, 0, 0));
  state.cut = editable && selection;
  state.copy = selection;
  state.paste = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  state.clear = editable && selection;
  state.selectAll = GetWindowTextLengthW(hwnd) > 0;
  const MapService service = presenter.PreferredMapService();
  for (CopyForm form : kCopyForms) state.copyForms.push_back(win::Widen(CopyFormName(form, service)));
  // The first form is the one Ctrl+Shift+C copies.
  if (const auto key = KeyOf(KeyCommand::CopyPosition)) state.copyForms.front() += L"\t" + win::Widen(KeyText(*key));
  const auto chosen = ShowEditMenu(hwnd, at, state);
  if (chosen && !presenter.Busy()) presenter.CopyPosition(kCopyForms[*chosen], editing);
}

// A character typed in an entry field that may set its row's hemisphere;
// true when it did (or took the field's error path).
bool TypedHemisphereLetter(EntryFieldHost& host, EntryField where, WPARAM character) {
  if (character < L'A' || host.Presenter().Busy()) return false;
  return host.Presenter().TypeHemisphereLetter(where, Narrow(std::wstring(1, static_cast<wchar_t>(character))));
}

// Paste, undo and the edit menu in any of the ten entry fields; nothing
// when the message is not one of them.
std::optional<LRESULT> HandlePasteAndUndo(EntryFieldHost& host, HWND hwnd, EntryField where, UINT message,
                                          WPARAM wParam, LPARAM lParam) {
  ViewerPresenter& presenter = host.Presenter();
  switch (message) {
    case WM_KEYDOWN: {
      // The keys themselves: the edit box pastes on Shift+Insert without a
      // WM_PASTE, and a read-only one ignores Ctrl+V and Ctrl+Z.
      const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
      if (GetKeyState(VK_MENU) < 0) break;
      if ((control && wParam == 'V') || (shift && !control && wParam == VK_INSERT)) {
        SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
      }
      if (control && wParam == 'Z') {
        SendMessageW(hwnd, WM_UNDO, 0, 0);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      // Ctrl+V and Ctrl+Z as characters: their keys were handled above.
      if (wParam == 0x16 || wParam == 0x1A) return 0;
      break;
    case WM_PASTE:
      // Each UTF-16 unit is at least one byte of UTF-8: this many units hold
      // everything the position finder reads.
      if (presenter.PasteText(where, Narrow(ClipboardText(host.Form(), kPositionSearchBytes)))) return 0;
      break;  // the edit box's own paste, with its length limit
    case WM_UNDO:
    case EM_UNDO:
      if (presenter.Undo(where)) return TRUE;
      break;
    case EM_CANUNDO:
      if (presenter.CanUndo()) return TRUE;
      break;
    case WM_CONTEXTMENU: {
      const Field* field = std::get_if<Field>(&where);
      ShowFieldMenu(host, hwnd, lParam, field ? std::optional<Field>(*field) : std::nullopt);
      return 0;
    }
  }
  return std::nullopt;
}

LRESULT HandleNumberField(EntryFieldHost& host, HWND hwnd, Field field, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto result = HandlePasteAndUndo(host, hwnd, field, message, wParam, lParam)) return *result;
  ViewerPresenter& presenter = host.Presenter();
  switch (message) {
    case WM_GETDLGCODE:
      // Enter belongs to the field, not to the window's default button.
      if (wParam == VK_RETURN) return DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // Enter with Alt held is Enter too
      if (wParam == VK_RETURN && !presenter.Busy() && host.RunPendingExit()) presenter.FieldEnter(field);
      break;  // the key goes on to the edit box
    case WM_CHAR:
      if (TypedHemisphereLetter(host, field, wParam)) return 0;
      [[fallthrough]];
    case WM_SYSCHAR:
      if (wParam == L'\r' || wParam == L'\n') return 0;  // no beep
      break;
    case WM_SETFOCUS: {
      // Entering a field selects its text, so typing replaces it; a mouse
      // click places the caret afterwards as usual.
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      SendMessageW(hwnd, EM_SETSEL, 0, -1);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      // Only a move to another control of this window leaves the field; the
      // handling runs once the focus change is complete.
      HWND to = reinterpret_cast<HWND>(wParam);
      if (!presenter.Busy() && to && IsChild(host.Form(), to)) host.ExitLater(field);
      return result;
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT HandleHemisphereField(EntryFieldHost& host, HWND hwnd, Hemisphere which, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  if (const auto result = HandlePasteAndUndo(host, hwnd, which, message, wParam, lParam)) return *result;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The click takes the focus from the field being edited; that field's
      // exit handling runs first, and if it put the focus back there the
      // click does nothing more.
      if (host.Presenter().Busy()) return 0;
      SetFocus(hwnd);
      if (host.RunPendingExit() && GetFocus() == hwnd) host.Presenter().HemisphereClick(which);
      return 0;
    case WM_CHAR:
      // Space toggles the letter as a click does; a letter sets it.
      if (wParam == L' ') {
        if (!host.Presenter().Busy()) host.Presenter().HemisphereClick(which);
        return 0;
      }
      if (TypedHemisphereLetter(host, which, wParam)) return 0;
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT NumberFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, NumberField& state) {
  return state.host->Errors().Run(
      GetParent(hwnd), [&] { return HandleNumberField(*state.host, hwnd, state.field, message, wParam, lParam); });
}

LRESULT HemisphereFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, HemisphereField& state) {
  return state.host->Errors().Run(
      GetParent(hwnd), [&] { return HandleHemisphereField(*state.host, hwnd, state.which, message, wParam, lParam); });
}

template <class State, win::StatefulProc<State> Proc>
void Subclass(HWND control, State state) {
  if (!win::SubclassControl<State, Proc>(control, std::move(state)))
    throw std::runtime_error(win::Narrow(win::SystemErrorText(GetLastError())));
}

}  // namespace

void SubclassNumberField(HWND field, Field which, EntryFieldHost& host) {
  Subclass<NumberField, NumberFieldProc>(field, {&host, which});
}

void SubclassHemisphereField(HWND field, Hemisphere which, EntryFieldHost& host) {
  Subclass<HemisphereField, HemisphereFieldProc>(field, {&host, which});
}

}  // namespace tarni::viewer
