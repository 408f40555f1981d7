// UI driver for Windows tests (see uidriver.h).
#include "uidriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <utility>

#include "tarni/win/gdi.h"

namespace tarni::uidriver {
namespace {

// Finds, operates and reads windows of another process from outside. Windows are located by
// enumeration, their state is mostly read with sent messages that have a time limit, and keys and
// mouse events are injected with SendInput. Injected input is handled later by the target's own
// thread, so the acting functions poll with WaitUntil or call Settle before they return. Colours,
// and from them the icon kind of a message box, are read from screen pixels, so the window must be
// uncovered. The only state kept between calls is the launch error, one per thread.
constexpr DWORD kPoll = 15;

// For a window of another process GetWindowTextW reads the caption kept by the system and sends no
// message, so a hung target cannot block it. Captions are cut at 511 characters.
std::wstring WindowCaption(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

DWORD OwnerProcess(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Runs `action` with this thread's input attached to the thread of `window`,
// so that focus and foreground changes are allowed.
template <typename Action>
void WithAttachedInput(HWND window, Action action) {
  const DWORD target = GetWindowThreadProcessId(window, nullptr);
  const DWORD self = GetCurrentThreadId();
  // A thread cannot be attached to itself, and only an attachment made here is undone below.
  const bool attached = target != self && AttachThreadInput(self, target, TRUE);
  action();
  if (attached) AttachThreadInput(self, target, FALSE);
}

// A key press takes two of these events, down and then up; without the second the key would stay
// held for the whole session.
INPUT KeyInput(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void SendKeys(std::vector<INPUT>& inputs) {
  // One call inserts the whole batch in sequence, so no other input can slip between a modifier
  // and its key.
  if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

Icon IconFromColours(HWND iconControl) {
  if (!iconControl) return Icon::kNone;
  RECT rect{};
  GetClientRect(iconControl, &rect);
  int red = 0, yellow = 0, blue = 0;
  // Samples every second pixel in both directions, so a 32 by 32 control gives 256 samples, each a
  // screen read of its own. White, grey and black fall in none of the three classes and do not
  // count.
  for (int y = 0; y < rect.bottom; y += 2) {
    for (int x = 0; x < rect.right; x += 2) {
      const COLORREF c = PixelAt(iconControl, x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (r > 150 && g < 100 && b < 100) ++red;
      else if (r > 150 && g > 150 && b < 100) ++yellow;
      else if (b > 150 && r < 120) ++blue;
    }
  }
  // No coloured sample at all usually means that the icon is not painted yet; WaitForMessageBox
  // polls for as long as it gets this answer.
  if (red == 0 && yellow == 0 && blue == 0) return Icon::kUnknown;
  // On a tie red wins over yellow and yellow over blue.
  if (red >= yellow && red >= blue) return Icon::kError;
  if (yellow >= blue) return Icon::kWarning;
  return Icon::kInformation;  // information and question are both blue
}

// Whether the icon control of a message box holds an icon (the handle value
// crosses processes; what it points to does not).
bool HasIcon(HWND iconControl) {
  if (!iconControl || !IsWindowVisible(iconControl)) return false;
  DWORD_PTR icon = 0;
  // If the box does not answer in time, the value stays 0 and the box counts as having no icon.
  SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
  return icon != 0;
}

MessageBoxInfo Describe(HWND box) {
  MessageBoxInfo info;
  info.window = box;
  info.owner = GetWindow(box, GW_OWNER);
  info.caption = WindowCaption(box);
  if (HWND text = GetDlgItem(box, 0xFFFF)) info.text = Text(text);
  // The icon sits in a static control; Wine and Windows both give it the
  // identifier 0x440 (stc1) in the message box template.
  HWND iconControl = GetDlgItem(box, 0x440);
  // Without an icon the kind stays kNone, which differs from kUnknown, an icon whose colours could
  // not be told.
  if (HasIcon(iconControl)) info.icon = IconFromColours(iconControl);
  // Only direct children are walked, and hidden buttons are left out.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == L"Button" && IsWindowVisible(child)) info.buttons.push_back(Text(child));
  }
  return info;
}

std::wstring Upper(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep. A condition that blocks can overrun the limit, as the time is
// checked only between calls.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(kPoll);
  }
}

// ---------------------------------------------------------------- processes

Process& Process::operator=(Process&& other) noexcept {
  // Moving an object to itself must not reach Kill, which would end the very program it is to
  // keep.
  if (this != &other) {
    // The old program is ended first; replacing its handle alone would leave it running with no
    // owner.
    Kill();
    process_ = std::move(other.process_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

bool Process::Running() const {
  // A process handle is signalled once the process has ended, so a zero wait that times out means
  // it is still alive.
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::WaitForExit(DWORD timeoutMs) {
  if (!process_) return std::nullopt;
  // A timeout leaves the program running, and the caller may wait again.
  if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  // Read only after the wait succeeded, because a live process reports STILL_ACTIVE (259) instead
  // of a real exit code.
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

void Process::Kill() {
  // A program that has already ended keeps its own exit code. The handle stays open in either
  // case, so WaitForExit can still read the code after a kill, which is then 1.
  if (!Running()) return;
  TerminateProcess(process_.get(), 1);
  // TerminateProcess does not wait for the end, and until then the program may still hold files
  // that the test wants to delete.
  WaitForSingleObject(process_.get(), 5000);
}

namespace {
// Written only when Launch gives up. A later success does not reset it, so it means something only
// right after an empty Process was returned.
thread_local DWORD lastLaunchError = ERROR_SUCCESS;
}

Process Launch(const std::wstring& program, const LaunchOptions& options) {
  // The quotes keep a path with blanks together as the program's first argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!options.arguments.empty()) commandLine += L" " + options.arguments;

  // Stays empty when no variables are given; CreateProcessW then gets a null pointer and the
  // program inherits the driver's environment.
  std::wstring block;
  if (!options.environment.empty()) {
    // The driver's environment with the given variables replaced, sorted
    // without regard to case as Windows expects.
    struct NoCase {
      bool operator()(const std::wstring& a, const std::wstring& b) const {
        return Upper(a) < Upper(b);
      }
    };
    std::map<std::wstring, std::wstring, NoCase> variables;
    if (wchar_t* env = GetEnvironmentStringsW()) {
      for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
        const std::wstring entry = p;
        const auto eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        if (eq == std::wstring::npos) continue;
        variables[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
      FreeEnvironmentStringsW(env);
    }
    // Names match without regard to case, so a given "PATH" replaces the value of an existing
    // "Path", which keeps its spelling, and the block never holds both.
    for (const auto& [name, value] : options.environment) variables[name] = value;
    for (const auto& [name, value] : variables) {
      block += name + L"=" + value;
      block.push_back(L'\0');
    }
    // An extra null ends the block: A=1 and B=2 become "A=1", null, "B=2", null, null.
    block.push_back(L'\0');
  }

  // On a loaded machine Wine now and then refuses a start that succeeds a
  // moment later; a program that is missing or not a program is not retried.
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. The Unicode flag is needed because the block holds wide characters.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                       options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(),
                       &startup, &info)) {
      // The thread handle is not used and would leak; the process handle passes to the returned
      // Process, which closes it.
      CloseHandle(info.hThread);
      return Process(info.hProcess, info.dwProcessId);
    }
    // Saved before printing, as later calls may overwrite the thread's last error.
    const DWORD error = GetLastError();
    fprintf(stderr, "uidriver: starting %ls failed with error %lu (attempt %d)\n", program.c_str(),
            static_cast<unsigned long>(error), attempt);
    const bool lasting = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_BAD_EXE_FORMAT || error == ERROR_DIRECTORY;
    // A lasting error ends the loop at once; others get three attempts with a second between them,
    // so a failing start sleeps two seconds in all.
    if (lasting || attempt == 3) {
      lastLaunchError = error;
      return {};
    }
    Sleep(1000);
  }
}

DWORD LastLaunchError() { return lastLaunchError; }

// ------------------------------------------------------------------ windows

std::vector<HWND> TopLevelWindows(DWORD processId) {
  // The callback is a plain function pointer and cannot capture, so the process ID and the result
  // list travel through its LPARAM.
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (OwnerProcess(window) == s->pid && IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD processId, const std::wstring& className, const std::wstring& caption,
                   DWORD timeoutMs) {
  HWND result = nullptr;
  WaitUntil(
      [&] {
        // The windows are listed anew on each poll, so one created during the wait is found. Class
        // and caption must match exactly, including case, unlike the class in FindControl.
        for (HWND window : TopLevelWindows(processId)) {
          if ((className.empty() || ClassName(window) == className) &&
              (caption.empty() || WindowCaption(window) == caption)) {
            result = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return result;
}

std::wstring ClassName(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

HWND Control(HWND parent, int id) {
  // A direct child wins over a deeper control with the same identifier; the whole tree is searched
  // only when there is none.
  if (HWND direct = GetDlgItem(parent, id)) return direct;
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetDlgCtrlID(window) == s->id) {
          s->found = window;
          // FALSE ends the enumeration, so the first match is kept.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(HWND parent, const std::wstring& className, const std::wstring& text) {
  struct Search {
    const std::wstring& className;
    const std::wstring& text;
    HWND found;
  } search{className, text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        // Class names are compared without case because Windows ignores it too: a control created
        // as "BUTTON" reports "Button". The text is asked for only when the class fits, which
        // saves a message to each other control.
        if ((s->className.empty() || _wcsicmp(ClassName(window).c_str(), s->className.c_str()) == 0) &&
            (s->text.empty() || Text(window) == s->text)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring Text(HWND window) {
  if (!window) return {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return {};
  // One more than the length, because WM_GETTEXT counts the terminator in the buffer size. For
  // "abc" the length is 3, the buffer 4 and the copied count 3.
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  // Cuts off the terminator and anything not filled. If the second message timed out, the count is
  // still 0 and the result is empty.
  buffer.resize(std::min<size_t>(copied, length));
  return buffer;
}

bool SetText(HWND window, const std::wstring& text) {
  DWORD_PTR result = 0;
  // True needs both an answer in time and the control's own report that it took the text.
  return SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, 5000, &result) &&
         result;
}

// -------------------------------------------------------------- focus, keys

bool Focus(HWND control) {
  HWND top = GetAncestor(control, GA_ROOT);
  WithAttachedInput(control, [&] {
    // The top-level window comes first, since keys go to the focus of the foreground window.
    // SetFocus works on another thread's control only while the input of both threads is attached.
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(control);
  });
  // The results of the calls above are not used; what counts is that the target thread reports the
  // focus.
  return WaitForFocus(control, 5000);
}

HWND FocusedControl(HWND anyWindow) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // Reads the focus of another thread without attaching to it; GetFocus would see only the
  // caller's own queue.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(anyWindow, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool WaitForFocus(HWND control, DWORD timeoutMs) {
  return WaitUntil([&] { return FocusedControl(control) == control; }, timeoutMs);
}

void PressKey(WORD virtualKey, unsigned modifiers) {
  // Modifiers go down before the key and come up after it in reverse order, all in one batch, so
  // the target sees them held at the key press and none stays down afterwards.
  std::vector<INPUT> inputs;
  if (modifiers & kControl) inputs.push_back(KeyInput(VK_CONTROL, false));
  if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, false));
  if (modifiers & kAlt) inputs.push_back(KeyInput(VK_MENU, false));
  inputs.push_back(KeyInput(virtualKey, false));
  inputs.push_back(KeyInput(virtualKey, true));
  if (modifiers & kAlt) inputs.push_back(KeyInput(VK_MENU, true));
  if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, true));
  if (modifiers & kControl) inputs.push_back(KeyInput(VK_CONTROL, true));
  SendKeys(inputs);
}

void TypeKeys(const std::wstring& text) {
  for (wchar_t c : text) {
    // The low byte is the virtual key and the high byte the modifiers: 1 Shift, 2 Ctrl, 4 Alt. On
    // a US layout 'A' gives 0x0141, which is key 0x41 with Shift.
    const SHORT scan = VkKeyScanW(c);
    if (scan == -1) continue;  // not on the keyboard layout
    unsigned modifiers = kNone;
    if (HIBYTE(scan) & 1) modifiers |= kShift;
    if (HIBYTE(scan) & 2) modifiers |= kControl;
    if (HIBYTE(scan) & 4) modifiers |= kAlt;
    PressKey(LOBYTE(scan), modifiers);
  }
}

bool TypeInto(HWND control, const std::wstring& text) {
  if (!Focus(control)) return false;
  DWORD_PTR ignored = 0;
  // The selection makes the first typed character replace the old text. The arguments are plain
  // numbers, so they cross processes.
  SendMessageTimeoutW(control, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 2000, &ignored);
  // Typing nothing would leave the old text selected but in place, so Delete removes it.
  if (text.empty()) {
    PressKey(VK_DELETE);
  } else {
    TypeKeys(text);
  }
  // Typing is done when the text shows what was typed (the field may refuse
  // characters past its limit, so compare only as far as it can take).
  const bool typed = WaitUntil([&] { return Text(control) == text; }, 5000);
  Settle(control);
  return typed;
}

void Settle(HWND anyWindow, DWORD timeoutMs) {
  // Input reaches the target through its queue; a few round trips of a sent
  // message with short pauses let it drain what was sent before.
  for (int i = 0; i < 3; ++i) {
    DWORD_PTR ignored = 0;
    // WM_NULL does nothing in the target; an answer shows only that its thread is handling
    // messages. Sent messages are served ahead of queued input, which is why one round trip is not
    // enough.
    SendMessageTimeoutW(anyWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &ignored);
    Sleep(10);
  }
}

// ------------------------------------------------------------ mouse, buttons

bool Click(HWND control) {
  RECT rect{};
  if (!GetWindowRect(control, &rect)) return false;
  HWND top = GetAncestor(control, GA_ROOT);
  WithAttachedInput(control, [&] { SetForegroundWindow(top); });
  const int x = (rect.left + rect.right) / 2;
  const int y = (rect.top + rect.bottom) / 2;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move{};
  move.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen, with the last pixel at
  // 65535. On a screen 1920 wide, x = 960 gives (960 * 65535 + 960) / 1919 = 32785.
  move.mi.dx = static_cast<LONG>((x * 65535LL + width / 2) / (width - 1));
  move.mi.dy = static_cast<LONG>((y * 65535LL + height / 2) / (height - 1));
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // Under Wine the X server may still report the pointer where it was, a
  // moment after it was moved: every event carries the position, and the
  // driver waits until the cursor is where it should be before each button
  // event.
  const auto moveHere = [&] {
    SendInput(1, &move, sizeof(INPUT));
    // Waits at most half a second. The callers ignore the result, so the click goes on even if the
    // cursor is not reported there.
    return WaitUntil([&] {
      POINT cursor{};
      return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
    }, 500);
  };
  // A push button shows whether it saw the press, and loses it when the
  // pointer wanders off while held; then the pointer is brought back before
  // the release, as a user would.
  const bool button = _wcsicmp(ClassName(control).c_str(), L"Button") == 0;
  const auto pushed = [&] {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(control, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 1000, &state);
    return (state & BST_PUSHED) != 0;
  };
  moveHere();
  // The press is a copy of the move, so position and button arrive in one event.
  INPUT press = move;
  press.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  if (SendInput(1, &press, sizeof(INPUT)) != 1) return false;
  if (button) {
    // Up to three waits of 700 ms, with the pointer brought back after each that fails; then the
    // release is sent anyway, so that the mouse button is not left down.
    for (int attempt = 0; attempt < 3 && !WaitUntil(pushed, 700); ++attempt) moveHere();
  } else {
    // Other controls have no pushed state to poll.
    Settle(control);
  }
  moveHere();
  INPUT release = move;
  release.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  const bool sent = SendInput(1, &release, sizeof(INPUT)) == 1;
  // Returning while the button still looks pushed could let the next action overtake this click.
  if (button) WaitUntil([&] { return !pushed(); }, 1000);
  Settle(control);
  // Tells that the release was injected, not that the control reacted; callers check the effect
  // themselves.
  return sent;
}

namespace {

// An absolute pointer event at the centre of `control`, and the pointer
// moved there (waiting until the system reports it there, as Click does).
std::optional<INPUT> PointerAtCentre(HWND control) {
  RECT rect{};
  if (!GetWindowRect(control, &rect)) return std::nullopt;
  const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = static_cast<LONG>((x * 65535LL + width / 2) / (width - 1));
  move.mi.dy = static_cast<LONG>((y * 65535LL + height / 2) / (height - 1));
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof(INPUT));
  WaitUntil(
      [&] {
        POINT cursor{};
        return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
      },
      500);
  // Returned even when the cursor did not arrive in time. The caller adds button flags to a copy,
  // so its events carry the same position.
  return move;
}

}  // namespace

bool RightClick(HWND control) {
  // Brought to the front first, or the click could land on a window that covers the control.
  WithAttachedInput(control, [&] { SetForegroundWindow(GetAncestor(control, GA_ROOT)); });
  const auto move = PointerAtCentre(control);
  if (!move) return false;
  INPUT clicks[2] = {*move, *move};
  clicks[0].mi.dwFlags |= MOUSEEVENTF_RIGHTDOWN;
  clicks[1].mi.dwFlags |= MOUSEEVENTF_RIGHTUP;
  // Down and up go in one batch, without the check of the pushed state that Click makes between
  // them.
  const bool sent = SendInput(2, clicks, sizeof(INPUT)) == 2;
  Settle(control);
  return sent;
}

bool Hover(HWND control) { return PointerAtCentre(control).has_value(); }

// Posted, not sent: if the click opens a modal box, a sent message would not return until that box
// is closed. The caller must wait for the effect.
void PushButton(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// A check box that does not answer in time reads as 0, which is BST_UNCHECKED.
LRESULT CheckState(HWND checkBox) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(checkBox, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return static_cast<LRESULT>(state);
}

bool SetChecked(HWND checkBox, bool checked) {
  const LRESULT wanted = checked ? BST_CHECKED : BST_UNCHECKED;
  // A box already in the wanted state is not clicked, since a click would turn it over.
  for (int attempt = 0; attempt < 3 && CheckState(checkBox) != wanted; ++attempt) {
    Click(checkBox);
    // Ends once the box has left the opposite state. An indeterminate box ends it too, and the
    // loop then clicks again.
    WaitUntil([&] { return CheckState(checkBox) != (checked ? BST_UNCHECKED : BST_CHECKED); }, 1000);
  }
  return CheckState(checkBox) == wanted;
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  DWORD_PTR ignored = 0;
  // EM_GETSEL's pointer arguments do not cross processes; its result does.
  SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  // The result packs the start into the low and the end into the high 16 bits: 0x00050000 means 0
  // to 5. A timeout gives 0 and 0.
  start = LOWORD(ignored);
  end = HIWORD(ignored);
  return {start, end};
}

// ---------------------------------------------------------------- clipboard

bool SetClipboardText(const std::wstring& text) {
  // The program under test may hold the clipboard for a moment.
  if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 2000)) return false;
  bool done = false;
  if (EmptyClipboard()) {
    // CF_UNICODETEXT must end with a null, so the terminator is counted and copied too.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* data = GlobalLock(memory)) {
        memcpy(data, text.c_str(), bytes);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it has taken it.
        done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!done) GlobalFree(memory);
    }
  }
  // Reached on failure as well, because no other program can open the clipboard until it is
  // closed.
  CloseClipboard();
  return done;
}

std::optional<std::wstring> ClipboardText() {
  if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 2000)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The handle still belongs to the clipboard, so the text is copied before closing and the
      // memory is not freed. The block size limits the search for the terminator, which the data
      // might lack.
      text = std::wstring(characters, wcsnlen(characters, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// ------------------------------------------------------------ message boxes

MessageBoxInfo CurrentMessageBox(DWORD processId) {
  // Takes the first visible dialog as it is now, without waiting for its icon to be painted, so
  // the icon kind may still be unknown.
  for (HWND window : TopLevelWindows(processId))
    if (ClassName(window) == L"#32770") return Describe(window);
  return {};
}

MessageBoxInfo WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  MessageBoxInfo box;
  WaitUntil(
      [&] {
        // A dialog counts only once its text control exists, which passes over one still being
        // built and dialogs without such a control.
        for (HWND window : TopLevelWindows(processId))
          if (ClassName(window) == L"#32770" && GetDlgItem(window, 0xFFFF)) {
            box.window = window;
            return true;
          }
        return false;
      },
      timeoutMs);
  if (!box.window) return box;
  // Let the box paint before reading its icon from the screen (a box
  // without an icon hides the icon's control).
  Settle(box.window);
  HWND icon = GetDlgItem(box.window, 0x440);
  if (HasIcon(icon)) WaitUntil([&] { return IconFromColours(icon) != Icon::kUnknown; }, 3000);
  // Described only now, after the painting, so that text, buttons and icon are read from the
  // finished box.
  return Describe(box.window);
}

bool CloseMessageBox(const MessageBoxInfo& box, DWORD timeoutMs) {
  // A box that is already gone counts as closed.
  if (!box.window || !IsWindow(box.window)) return true;
  HWND button = GetDlgItem(box.window, IDOK);
  // Without a control that has the identifier IDOK, the first button found is pressed; in a box
  // with several buttons this may be any of them.
  if (!button) button = FindControl(box.window, L"Button");
  if (button) Click(button);
  if (WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 1500))
    return true;
  // The pointer missed (e.g. the box was covered): press the button directly.
  PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button ? GetDlgCtrlID(button) : IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  // The full timeout starts again here, on top of the 1.5 seconds already spent on the click.
  return WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, timeoutMs);
}

bool NoMessageBoxFor(DWORD processId, DWORD ms) {
  // Takes the whole time when no box comes, and returns early with false when one does.
  return !WaitForMessageBox(processId, ms);
}

// ------------------------------------------------------------------- screen

namespace {

// Copies a screen rectangle into a 32-bit top-down bitmap.
std::vector<COLORREF> Grab(const RECT& screen) {
  const int width = screen.right - screen.left, height = screen.bottom - screen.top;
  std::vector<COLORREF> pixels;
  // An empty or inverted rectangle gives no pixels, which callers must expect, as they must when
  // the bitmap cannot be made.
  if (width <= 0 || height <= 0) return pixels;
  const tarni::win::WindowDC screenDc(nullptr);
  const tarni::win::MemoryDC memory(screenDc.get());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, so pixel (x, y) is at y * width + x. At 32 bits a
  // pixel the rows need no padding, and one loop can run over them all.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const tarni::win::Bitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap) {
    // Declared after the bitmap and the memory DC, so it is destroyed before either of them.
    const tarni::win::SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screenDc.get(), screen.left, screen.top, SRCCOPY);
    // GDI may batch its drawing; without the flush the bits could be read before the copy has
    // reached them.
    GdiFlush();
    const auto* raw = static_cast<const DWORD*>(bits);
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
      const DWORD p = raw[i];  // 0x00RRGGBB
      // COLORREF keeps red in the low byte, the bitmap keeps blue there. The pixel 0x00FF8000
      // becomes RGB(255, 128, 0), which is 0x000080FF.
      pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  return pixels;
}

RECT ClientOnScreen(HWND control) {
  RECT rect{};
  GetClientRect(control, &rect);
  // The rectangle is passed as its two corner points, and both are moved to screen coordinates in
  // one call.
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

COLORREF PixelAt(HWND control, int x, int y) {
  POINT point{x, y};
  ClientToScreen(control, &point);
  // Grabs a rectangle of one pixel. CLR_INVALID tells a failed read from a real colour.
  const auto pixels = Grab(RECT{point.x, point.y, point.x + 1, point.y + 1});
  return pixels.empty() ? CLR_INVALID : pixels.front();
}

std::vector<COLORREF> Colours(HWND control) {
  auto pixels = Grab(ClientOnScreen(control));
  // Sorted because unique drops only equal neighbours.
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

bool ShowsColour(HWND control, COLORREF colour) {
  const auto pixels = Grab(ClientOnScreen(control));
  // The match is exact. Smoothed text edges have mixed colours, so a text colour is found only
  // where some pixel is fully covered.
  return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
}

bool SaveScreenshot(const std::wstring& path) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const auto pixels = Grab(screen);
  if (pixels.empty()) return false;
  const int width = screen.right, height = screen.bottom;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  // Negative again, so the rows are written in the top-down order that Grab returns.
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const DWORD dataSize = static_cast<DWORD>(pixels.size() * 4);
  file.bfType = 0x4D42;
  // The pixels follow the two headers at 14 + 40 = 54 bytes. A 1024 by 768 screen has 3145728
  // bytes of pixels, so the file size is 3145782.
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + dataSize;
  std::vector<DWORD> data;
  data.reserve(pixels.size());
  // Undoes the conversion in Grab, since the file needs red and blue in the bitmap's order.
  for (COLORREF c : pixels) data.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  tarni::win::UniqueHandle out(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!out) return false;
  DWORD written = 0;
  // The parts must be written in this order. The first failure stops the rest and returns false,
  // leaving an incomplete file behind.
  return WriteFile(out.get(), &file, sizeof(file), &written, nullptr) &&
         WriteFile(out.get(), &header, sizeof(header), &written, nullptr) &&
         WriteFile(out.get(), data.data(), dataSize, &written, nullptr);
}

}  // namespace tarni::uidriver
