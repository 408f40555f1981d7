// Drives the setup program's real window from a test; see installer_driver.h.
#include "installer_driver.h"

#include "tarni/win/handles.h"

namespace tarni::test {
namespace {

namespace ui = tarni::uidriver;

// Control identifiers of the common file dialog's template.
constexpr int kFileNameCombo = 0x47c;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFileTypeCombo = 0x470;  // cmb1

// Gives an empty string when the process has gone or may not be opened, and callers treat that as
// no match. The size variable goes in as the buffer's capacity and comes back as the length
// without the null.
std::wstring ImageOf(DWORD pid) {
  tarni::win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  wchar_t path[MAX_PATH * 2];
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  return std::wstring(path, size);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The class #32770 is shared by message boxes and file dialogs, so callers narrow it down further,
// by process image or by the presence of a file name box.
bool IsDialog(HWND window) { return IsWindowVisible(window) && ui::ClassName(window) == L"#32770"; }

// The dialog has either a combo box with an edit control inside or a plain edit control. Null
// means neither is there, which FileDialogOf uses to pass over dialogs of other kinds.
HWND FileNameBox(HWND dialog) {
  if (HWND combo = ui::Control(dialog, kFileNameCombo)) {
    if (HWND edit = ui::FindControl(combo, L"Edit")) return edit;
    return combo;
  }
  return ui::Control(dialog, kFileNameEdit);
}

}  // namespace

bool PressOk(HWND box) {
  MessageBoxInfo info;
  info.window = box;
  return ui::CloseMessageBox(info, 5000);
}

int AnswerWindowsInstallerBoxes() {
  std::vector<HWND> windows;
  // The windows are gathered first and answered afterwards, so no box is closed in the middle of
  // the enumeration.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  int answered = 0;
  for (HWND window : windows) {
    if (!IsDialog(window)) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const std::wstring image = ImageOf(pid);
    const size_t slash = image.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? image : image.substr(slash + 1);
    // Only the last part of the image path counts, in any letter case:
    // C:\Windows\System32\MsiExec.exe matches. A box that does not close within PressOk's five
    // seconds is not counted.
    if (_wcsicmp(name.c_str(), L"msiexec.exe") == 0 && PressOk(window)) ++answered;
  }
  return answered;
}

HWND FileDialogOf(DWORD processId) {
  for (HWND window : ui::TopLevelWindows(processId))
    if (IsDialog(window) && FileNameBox(window)) return window;
  return nullptr;
}

void ChooseInFileDialog(HWND dialog, const std::wstring& path) {
  ui::SetText(FileNameBox(dialog), path);
  // Posted, so this returns before the dialog has acted; the caller has to wait for the result.
  // The text must be in the box before the command arrives.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void CancelFileDialog(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

std::wstring FileDialogFilter(HWND dialog) { return ui::Text(ui::Control(dialog, kFileTypeCombo)); }

bool InstallerApp::Start(const std::wstring& exe, const std::wstring& workingFolder,
                         const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                         const std::wstring& arguments) {
  ui::LaunchOptions options;
  options.arguments = arguments;
  options.workingFolder = workingFolder;
  options.environment = environment;
  process_ = ui::Launch(exe, options);
  if (!process_) {
    error_ = L"cannot start " + exe + L" (error " + std::to_wstring(ui::LastLaunchError()) + L")";
    return false;
  }
  // On a failure from here on process_ still holds the started program, so the owner has to call
  // Kill.
  window_ = ui::WaitForWindow(process_.id(), L"TInstallForm", L"", 20000);
  if (!window_) {
    error_ = process_.Running() ? L"the installer window did not appear" : L"the installer ended before showing its window";
    return false;
  }
  return true;
}

bool InstallerApp::ClickSelectAll() const {
  const std::wstring before = Text(kSelectAll);
  MouseClick(kSelectAll);
  // The changed caption is the only proof that the click arrived. Without it the label's parent
  // gets the notification directly, which makes the longest wait about six seconds.
  if (WaitUntil([&] { return Text(kSelectAll) != before; }, std::chrono::seconds(3))) return true;
  HWND label = Control(kSelectAll);
  PostMessageW(GetParent(label), WM_COMMAND, MAKEWPARAM(kSelectAll, STN_CLICKED), reinterpret_cast<LPARAM>(label));
  return WaitUntil([&] { return Text(kSelectAll) != before; }, std::chrono::seconds(3));
}

std::optional<MessageBoxInfo> InstallerApp::CurrentMessageBox() const {
  MessageBoxInfo box = ui::CurrentMessageBox(process_.id());
  if (!box) return std::nullopt;
  return box;
}

std::optional<MessageBoxInfo> InstallerApp::WaitMessageBox(std::chrono::milliseconds timeout) const {
  std::optional<MessageBoxInfo> found;
  WaitUntil(
      [&] {
        AnswerWindowsInstallerBoxes();
        if (MessageBoxInfo box = ui::WaitForMessageBox(process_.id(), 0)) {
          found = std::move(box);
          return true;
        }
        // An ended program can show no more boxes, so the wait stops early; found is still empty
        // then and the caller gets nothing.
        return !process_.Running();
      },
      timeout);
  return found;
}

// Success takes the whole period, while a box ends the wait at once. The box is left open for the
// caller.
bool InstallerApp::NoMessageBoxFor(std::chrono::milliseconds period) const {
  return !WaitUntil(
      [&] {
        AnswerWindowsInstallerBoxes();
        return static_cast<bool>(ui::CurrentMessageBox(process_.id()));
      },
      period);
}

}  // namespace tarni::test
