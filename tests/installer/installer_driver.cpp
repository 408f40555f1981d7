// Drives the setup program's real window from a test; see installer_driver.h.
#include "installer_driver.h"

#include <thread>

namespace tarni::test {
namespace {

using namespace std::chrono_literals;

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// WM_GETTEXT with a bound, so that a hung program cannot hang the test.
std::wstring TextOf(HWND window) {
  if (!window) return {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           2000, &copied))
    return {};
  text.resize(copied);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::wstring ImageOf(DWORD pid) {
  tarni::win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  wchar_t path[MAX_PATH * 2];
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  return std::wstring(path, size);
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsMessageBox(HWND window) {
  return IsWindowVisible(window) && ClassOf(window) == L"#32770";
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(25ms);
  }
}

std::vector<MessageBoxInfo> MessageBoxesOf(DWORD processId) {
  std::vector<MessageBoxInfo> boxes;
  for (HWND window : TopLevelWindows()) {
    if (!IsMessageBox(window) || ProcessOf(window) != processId) continue;
    MessageBoxInfo box;
    box.window = window;
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, static_cast<int>(std::size(caption)));
    box.caption = caption;
    box.text = TextOf(GetDlgItem(window, 0xFFFF));
    boxes.push_back(std::move(box));
  }
  return boxes;
}

bool PressOk(HWND box) {
  HWND ok = GetDlgItem(box, IDOK);
  if (!ok) {
    for (HWND child : Descendants(box))
      if (ClassOf(child) == L"Button") {
        ok = child;
        break;
      }
  }
  const int id = ok ? GetDlgCtrlID(ok) : IDOK;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5s);
}

bool ShowsErrorIcon(HWND box) {
  for (HWND child : Descendants(box)) {
    if (ClassOf(child) != L"Static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    RECT rect;
    if (!GetWindowRect(child, &rect)) continue;
    HDC screen = GetDC(nullptr);
    int red = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const COLORREF c = GetPixel(screen, x, y);
        if (c != CLR_INVALID && GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100) ++red;
      }
    ReleaseDC(nullptr, screen);
    if (red >= 20) return true;
  }
  return false;
}

int AnswerWindowsInstallerBoxes(DWORD exceptProcess) {
  int answered = 0;
  for (HWND window : TopLevelWindows()) {
    if (!IsMessageBox(window)) continue;
    const DWORD pid = ProcessOf(window);
    if (pid == exceptProcess) continue;
    const std::wstring image = ImageOf(pid);
    const size_t slash = image.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? image : image.substr(slash + 1);
    if (_wcsicmp(name.c_str(), L"msiexec.exe") != 0) continue;
    if (PressOk(window)) ++answered;
  }
  return answered;
}

namespace {
// Control identifiers of the common file dialog's template.
constexpr int kFileNameCombo = 0x47c;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFileTypeCombo = 0x470;  // cmb1

HWND Descendant(HWND parent, int id) {
  for (HWND child : Descendants(parent))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

HWND FileNameBox(HWND dialog) {
  if (HWND combo = Descendant(dialog, kFileNameCombo)) {
    for (HWND child : Descendants(combo))
      if (ClassOf(child) == L"Edit") return child;
    return combo;
  }
  return Descendant(dialog, kFileNameEdit);
}
}  // namespace

HWND FileDialogOf(DWORD processId) {
  for (HWND window : TopLevelWindows())
    if (IsMessageBox(window) && ProcessOf(window) == processId && FileNameBox(window)) return window;
  return nullptr;
}

void ChooseInFileDialog(HWND dialog, const std::wstring& path) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG,
                      2000, &result);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void CancelFileDialog(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

std::wstring FileDialogFilter(HWND dialog) { return TextOf(Descendant(dialog, kFileTypeCombo)); }

InstallerApp::~InstallerApp() { Kill(); }

bool InstallerApp::Start(const std::wstring& exe, const std::wstring& workingFolder,
                         const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
  // The test's environment with the given names replaced.
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      const std::wstring entry = p;
      bool replaced = false;
      for (const auto& [name, value] : environment)
        if (entry.size() > name.size() && entry[name.size()] == L'=' &&
            _wcsnicmp(entry.c_str(), name.c_str(), name.size()) == 0)
          replaced = true;
      if (!replaced) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : environment)
    if (!value.empty()) entries.push_back(name + L"=" + value);
  std::wstring block;
  for (const auto& entry : entries) block += entry + L'\0';
  block += L'\0';

  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      block.data(), workingFolder.c_str(), &startup, &info)) {
    error_ = L"cannot start " + exe + L": error " + std::to_wstring(GetLastError());
    return false;
  }
  CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
  const bool found = WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows())
          if (ProcessOf(window) == processId_ && IsWindowVisible(window) && ClassOf(window) == L"TInstallForm") {
            window_ = window;
            return true;
          }
        return !Running();
      },
      20s);
  if (!found || !window_) {
    error_ = Running() ? L"the installer window did not appear" : L"the installer ended before showing its window";
    return false;
  }
  return true;
}

HWND InstallerApp::Control(int id) const {
  for (HWND child : Descendants(window_))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

std::wstring InstallerApp::Text(int id) const { return TextOf(Control(id)); }

std::wstring InstallerApp::WindowClass() const { return ClassOf(window_); }

std::wstring InstallerApp::Caption() const { return TextOf(window_); }

bool InstallerApp::Checked(int id) const {
  DWORD_PTR state = 0;
  if (!SendMessageTimeoutW(Control(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state)) return false;
  return state == BST_CHECKED;
}

bool InstallerApp::Enabled(int id) const { return IsWindowEnabled(Control(id)); }

void InstallerApp::Click(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }

void InstallerApp::MouseClick(int id) const {
  RECT rect{};
  GetWindowRect(Control(id), &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void InstallerApp::Close() const { PostMessageW(window_, WM_CLOSE, 0, 0); }

bool InstallerApp::Running() const {
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> InstallerApp::WaitExit(std::chrono::milliseconds timeout) const {
  if (!process_) return std::nullopt;
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

void InstallerApp::Kill() {
  if (Running()) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

std::optional<MessageBoxInfo> InstallerApp::WaitMessageBox(std::chrono::milliseconds timeout) const {
  std::optional<MessageBoxInfo> found;
  WaitUntil(
      [&] {
        AnswerWindowsInstallerBoxes(processId_);
        auto boxes = MessageBoxes();
        if (boxes.empty()) return !Running();
        found = std::move(boxes.front());
        return true;
      },
      timeout);
  return found;
}

bool InstallerApp::NoMessageBoxFor(std::chrono::milliseconds period) const {
  return !WaitUntil(
      [&] {
        AnswerWindowsInstallerBoxes(processId_);
        return !MessageBoxes().empty();
      },
      period);
}

}  // namespace tarni::test
