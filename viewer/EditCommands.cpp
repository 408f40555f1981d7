// The clipboard's text and the entry fields' edit menu.
#include "EditCommands.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "tarni/win/handles.h"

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

using UniqueMenu = win::UniqueOwner<HMENU, &DestroyMenu>;
using UniqueGlobal = win::UniqueOwner<HGLOBAL, &GlobalFree>;

// The copy forms' identifiers in the menu: their place, from here.
constexpr UINT kFirstCopyForm = 100;

}  // namespace

std::wstring ClipboardText(HWND owner, std::size_t maxUnits) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
  OpenClipboardScope clipboard(owner);
  if (!clipboard) return {};
  GlobalLockScope text(GetClipboardData(CF_UNICODETEXT));
  if (!text.data()) return {};
  // The block may be larger than its text, and a careless program may
  // leave out the terminating zero.
  const auto* characters = static_cast<const wchar_t*>(text.data());
  std::size_t length = wcsnlen(characters, std::min(text.size() / sizeof(wchar_t), maxUnits));
  if (length > 0 && IS_HIGH_SURROGATE(characters[length - 1])) --length;
  return std::wstring(characters, length);
}

bool PutClipboardText(HWND owner, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) return false;
  {
    void* data = GlobalLock(memory.get());
    if (!data) return false;
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory.get());
  }
  OpenClipboardScope clipboard(owner);
  if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  // The clipboard owns it now.
  memory.release();
  return true;
}

std::optional<std::size_t> ShowEditMenu(HWND edit, POINT at, const EditMenuState& state) {
  // Each command and the message that carries it out in the edit box; a
  // null text is a separator.
  struct Item {
    const wchar_t* text;
    bool enabled;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Item items[] = {
      {L"&Отменить", state.undo, WM_UNDO, 0, 0},
      {nullptr, false, 0, 0, 0},
      {L"Вы&резать", state.cut, WM_CUT, 0, 0},
      {L"&Копировать", state.copy, WM_COPY, 0, 0},
      {L"Вст&авить", state.paste, WM_PASTE, 0, 0},
      {L"&Удалить", state.clear, WM_CLEAR, 0, 0},
      {nullptr, false, 0, 0, 0},
      {L"Выделить &все", state.selectAll, EM_SETSEL, 0, -1},
  };
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) return std::nullopt;
  // A command's identifier is its place in the table, counted from 1 (0 is
  // no choice).
  for (UINT i = 0; i < std::size(items); ++i) {
    if (!items[i].text)
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(menu.get(), MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED), i + 1, items[i].text);
  }
  // The position's copy, last, below the edit box's own commands.
  if (!state.copyForms.empty()) {
    UniqueMenu forms(CreatePopupMenu());
    if (forms) {
      for (UINT f = 0; f < state.copyForms.size(); ++f)
        AppendMenuW(forms.get(), MF_STRING, kFirstCopyForm + f, state.copyForms[f].c_str());
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      // The menu owns the submenu once it holds it.
      if (AppendMenuW(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(forms.get()), L"Копировать координа&ты"))
        forms.release();
    }
  }
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, edit, nullptr));
  if (chosen >= kFirstCopyForm && chosen < kFirstCopyForm + state.copyForms.size()) return chosen - kFirstCopyForm;
  if (chosen >= 1 && chosen <= std::size(items)) {
    const Item& item = items[chosen - 1];
    SendMessageW(edit, item.message, item.wParam, item.lParam);
  }
  return std::nullopt;
}

}  // namespace tarni::viewer
