// Drives the setup program's real window from a test, as a user would: starts
// Installer.exe with a chosen environment, finds its window and controls by
// the window contract (class, control IDs), clicks buttons and the
// select-all label, reads texts and check marks, and reads and answers the
// message boxes that the program shows. Every wait is bounded.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarni/win/handles.h"

namespace tarni::test {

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

// Polls `done` every 25 ms until it holds or `timeout` has passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A message box on screen: its window, caption and text.
struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};

// The visible standard message boxes (class #32770 with a text control
// 0xFFFF) of one process.
std::vector<MessageBoxInfo> MessageBoxesOf(DWORD processId);
// Presses OK (or the box's only button) and waits until the box is gone.
bool PressOk(HWND box);
// Whether the box shows the system's error icon (red, as MB_ICONERROR draws
// it), judged from the screen pixels of its icon.
bool ShowsErrorIcon(HWND box);
// Windows Installer's own message boxes ("Install Failed" and the like),
// from any process other than `exceptProcess`; answers each with OK and
// returns how many it answered.
int AnswerWindowsInstallerBoxes(DWORD exceptProcess);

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
  InstallerApp() = default;
  ~InstallerApp();
  InstallerApp(const InstallerApp&) = delete;
  InstallerApp& operator=(const InstallerApp&) = delete;

  // Starts `exe` in `workingFolder` with the test's environment plus
  // `environment` (name, value; an empty value removes the name), and waits
  // for its window. False (with a reason in error()) when it does not come.
  bool Start(const std::wstring& exe, const std::wstring& workingFolder,
             const std::vector<std::pair<std::wstring, std::wstring>>& environment = {});
  const std::wstring& error() const { return error_; }

  HWND window() const { return window_; }
  DWORD processId() const { return processId_; }
  HWND Control(int id) const;
  std::wstring Text(int id) const;
  std::wstring WindowClass() const;
  std::wstring Caption() const;
  bool Checked(int id) const;
  bool Enabled(int id) const;

  // A click as the control's own BM_CLICK (posted: the handler may show a
  // modal box, which must not block the test).
  void Click(int id) const;
  // A real mouse click in the middle of the control (SendInput).
  void MouseClick(int id) const;
  // Closes the window as the user would (WM_CLOSE).
  void Close() const;

  bool Running() const;
  // Waits for the process to end; its exit code, or nothing on timeout.
  std::optional<DWORD> WaitExit(std::chrono::milliseconds timeout) const;
  // Ends the process if it still runs (for the end of a test).
  void Kill();

  std::vector<MessageBoxInfo> MessageBoxes() const { return MessageBoxesOf(processId_); }
  // Waits for one of this program's message boxes; Windows Installer's own
  // boxes that come up meanwhile are answered with OK.
  std::optional<MessageBoxInfo> WaitMessageBox(std::chrono::milliseconds timeout) const;
  // True when none of this program's boxes appears within `period`.
  bool NoMessageBoxFor(std::chrono::milliseconds period) const;

 private:
  tarni::win::UniqueHandle process_;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
  std::wstring error_;
};

}  // namespace tarni::test
