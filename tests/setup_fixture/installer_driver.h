// Drives the setup program's real window from a test, as a user would, on
// top of the UI driver library: starts Installer.exe with a chosen
// environment, finds its controls by the window contract (class, control
// IDs), clicks, reads texts and check marks, reads and answers its message
// boxes (answering Windows Installer's own boxes on the way), and drives the
// common file-open dialog. Every wait is bounded.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uidriver.h"

namespace tarni::test {

using MessageBoxInfo = tarni::uidriver::MessageBoxInfo;
using tarni::uidriver::Icon;

// Control IDs of the installer window.
enum InstallerControl : int {
  kSetupGISCore = 301,
  kBrowse = 302,
  kGISName = 303,
  kSelectAll = 304,
  kSetupBase = 305,
  kCancelSetupGISData = 306,
  kSetupGPS = 307,
  kFirstCityBox = 311,  // 311..332 in the installer city list order
};

inline constexpr int kCityCount = 22;
inline constexpr wchar_t kInstallerCaption[] = L"Установка пррограмм для GPS навигации";

// Polls `done` until it holds or `timeout` has passed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return tarni::uidriver::WaitUntil(done, static_cast<DWORD>(timeout.count()));
}

// Presses the box's OK button and waits until it is gone.
bool PressOk(HWND box);
// Windows Installer's own message boxes (such as "Install Failed"), from any
// msiexec process; answers each with OK and returns how many it answered.
int AnswerWindowsInstallerBoxes();

// The common file-open dialog of a process, if one is on screen.
HWND FileDialogOf(DWORD processId);
// Types `path` into the dialog's file name box and presses Open.
void ChooseInFileDialog(HWND dialog, const std::wstring& path);
// Presses Cancel in the dialog.
void CancelFileDialog(HWND dialog);
// The dialog's file type box (its selected filter's description).
std::wstring FileDialogFilter(HWND dialog);

class InstallerApp {
 public:
  // Starts `exe` in `workingFolder` with the test's environment plus
  // `environment` (and `arguments` on its command line), and waits for its
  // window. False (with a reason in error()) when it does not come.
  bool Start(const std::wstring& exe, const std::wstring& workingFolder,
             const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
             const std::wstring& arguments = {});
  const std::wstring& error() const { return error_; }

  HWND window() const { return window_; }
  DWORD processId() const { return process_.id(); }
  HWND Control(int id) const { return tarni::uidriver::Control(window_, id); }
  std::wstring Text(int id) const { return tarni::uidriver::Text(Control(id)); }
  std::wstring WindowClass() const { return tarni::uidriver::ClassName(window_); }
  std::wstring Caption() const { return tarni::uidriver::Text(window_); }
  bool Checked(int id) const { return tarni::uidriver::CheckState(Control(id)) == BST_CHECKED; }

  // A click as the control's own BM_CLICK (posted: the handler may show a
  // modal box, which must not block the test).
  void Click(int id) const { tarni::uidriver::PushButton(Control(id)); }
  // A real mouse click in the middle of the control.
  void MouseClick(int id) const { tarni::uidriver::Click(Control(id)); }
  // Clicks the select-all label with the mouse (or, where no pointer
  // reaches it, sends its click notification) and waits for its caption to
  // change; false when it did not change.
  bool ClickSelectAll() const;
  // Closes the window as the user would (WM_CLOSE).
  void Close() const { PostMessageW(window_, WM_CLOSE, 0, 0); }

  bool Running() const { return process_ && process_.Running(); }
  // Waits for the process to end; its exit code, or nothing on timeout.
  std::optional<DWORD> WaitExit(std::chrono::milliseconds timeout) {
    return process_.WaitForExit(static_cast<DWORD>(timeout.count()));
  }
  // Ends the process if it still runs (for the end of a test).
  void Kill() { process_.Kill(); }

  // Any of this program's message boxes right now.
  std::optional<MessageBoxInfo> CurrentMessageBox() const;
  // Waits for one of this program's message boxes; Windows Installer's own
  // boxes that come up meanwhile are answered with OK.
  std::optional<MessageBoxInfo> WaitMessageBox(std::chrono::milliseconds timeout) const;
  // True when none of this program's boxes appears within `period`.
  bool NoMessageBoxFor(std::chrono::milliseconds period) const;

 private:
  tarni::uidriver::Process process_;
  HWND window_ = nullptr;
  std::wstring error_;
};

}  // namespace tarni::test
