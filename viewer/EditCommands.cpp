// The clipboard's text and the entry fields' edit menu.
#include "EditCommands.h"

#include <cwchar>

namespace tarni::viewer {

namespace {

// The clipboard, open for the scope.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    // Another program may hold it for a moment.
    for (int attempt = 0; attempt < 5 && !open_; ++attempt) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// A global memory block, locked for the scope.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL memory) : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  ~GlobalLockScope() {
    if (data_) GlobalUnlock(memory_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  const void* data() const { return data_; }
  std::size_t size() const { return data_ ? GlobalSize(memory_) : 0; }

 private:
  HGLOBAL memory_;
  void* data_;
};

class UniqueMenu {
 public:
  UniqueMenu() : menu_(CreatePopupMenu()) {}
  ~UniqueMenu() {
    if (menu_) DestroyMenu(menu_);
  }
  UniqueMenu(const UniqueMenu&) = delete;
  UniqueMenu& operator=(const UniqueMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

enum Command : UINT { kUndo = 1, kCut, kCopy, kPaste, kClear, kSelectAll };

}  // namespace

std::wstring ClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
  OpenClipboardScope clipboard(owner);
  if (!clipboard) return {};
  GlobalLockScope text(GetClipboardData(CF_UNICODETEXT));
  if (!text.data()) return {};
  // The block may be larger than its text, and a careless program may
  // leave out the terminating zero.
  const auto* characters = static_cast<const wchar_t*>(text.data());
  return std::wstring(characters, wcsnlen(characters, text.size() / sizeof(wchar_t)));
}

void ShowEditMenu(HWND edit, POINT at, const EditMenuState& state) {
  UniqueMenu menu;
  if (!menu.get()) return;
  auto add = [&](UINT id, const wchar_t* text, bool enabled) {
    AppendMenuW(menu.get(), MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
  };
  add(kUndo, L"&Отменить", state.undo);
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(kCut, L"Вы&резать", state.cut);
  add(kCopy, L"&Копировать", state.copy);
  add(kPaste, L"Вст&авить", state.paste);
  add(kClear, L"&Удалить", state.clear);
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(kSelectAll, L"Выделить &все", state.selectAll);

  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, edit, nullptr));
  switch (chosen) {
    case kUndo:
      SendMessageW(edit, WM_UNDO, 0, 0);
      break;
    case kCut:
      SendMessageW(edit, WM_CUT, 0, 0);
      break;
    case kCopy:
      SendMessageW(edit, WM_COPY, 0, 0);
      break;
    case kPaste:
      SendMessageW(edit, WM_PASTE, 0, 0);
      break;
    case kClear:
      SendMessageW(edit, WM_CLEAR, 0, 0);
      break;
    case kSelectAll:
      SendMessageW(edit, EM_SETSEL, 0, -1);
      break;
  }
}

}  // namespace tarni::viewer
