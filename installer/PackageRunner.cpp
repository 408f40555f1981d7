// Package runner: the package held open, msiexec by its full path working
// in the system folder, the package by its full path in quotes, a fresh log
// per run in a folder only administrators can write, the exit code read.
#include "PackageRunner.h"

#include <sddl.h>

#include <mutex>
#include <vector>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

// A number in at least `width` digits, zeros in front. (No printf: it
// would bring the C library's whole formatter into the program.)
std::string Digits(unsigned value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The local time of now as digits, to the second.
std::string Stamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Digits(now.wYear, 4) + Digits(now.wMonth, 2) + Digits(now.wDay, 2) + Digits(now.wHour, 2) +
         Digits(now.wMinute, 2) + Digits(now.wSecond, 2);
}

MsiexecSwitches& Switches() {
  static MsiexecSwitches switches;
  return switches;
}

}  // namespace

void SetMsiexecSwitches(const MsiexecSwitches& switches) { Switches() = switches; }

std::wstring NewLogFolder() {
  std::wstring parent = win::WindowsFolder();
  if (parent.empty()) return {};
  if (parent.back() != L'\\') parent += L'\\';
  parent += L"Temp\\";
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(win::Widen(kLogFolderSecurity).c_str(), SDDL_REVISION_1,
                                                            descriptor.put(), nullptr))
    return {};
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  const std::string stamp = Stamp();
  // Never a folder that exists: whoever made it could have put anything
  // in it, or could still change it.
  for (unsigned attempt = 1; attempt <= 100; ++attempt) {
    const std::wstring folder = parent + win::Widen(LogFolderName(stamp, attempt));
    if (CreateDirectoryW(folder.c_str(), &security)) return folder + L"\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

namespace {

struct LogFile {
  std::wstring path;  // empty when none could be made
  win::UniqueHandle file;
};

// Creates a new log file for this run, never taking over an existing one.
LogFile NewLogFile(const std::wstring& packagePath) {
  const std::wstring folder = LogFolder();
  if (folder.empty()) return {};
  const std::string stamp = Stamp();
  const std::string package = win::Narrow(packagePath);
  for (unsigned n = 1; n < 1000; ++n) {
    const std::wstring path = folder + win::Widen(LogFileName(package, stamp, n));
    win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return {path, std::move(file)};
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

void WriteAnsi(HANDLE file, const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                      nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

struct Started {
  win::UniqueHandle process;  // empty when the child could not be started
  DWORD error = 0;
};

Started Start(const std::wstring& application, std::wstring commandLine, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return {{}, GetLastError()};
  const win::UniqueHandle thread(info.hThread);
  return {win::UniqueHandle(info.hProcess), 0};
}

}  // namespace

HeldPackage::HeldPackage(std::wstring path) : path_(std::move(path)) {
  // Backup semantics open a folder as well as a file; they bypass no check
  // unless the backup privilege is enabled, which it is not.
  file_.reset(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file_) error_ = GetLastError();
}

std::wstring LogFolder() {
  static std::mutex mutex;
  static std::wstring folder;
  const std::lock_guard lock(mutex);
  if (folder.empty() || GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) folder = NewLogFolder();
  return folder;
}

bool WaitFor(HANDLE handle, DWORD milliseconds, const WaitStyle& style) {
  if (!style.blockedWindow) {
    HANDLE handles[2];
    DWORD count = 0;
    if (handle) handles[count++] = handle;
    if (style.stop) handles[count++] = style.stop;
    if (count == 0) {
      Sleep(milliseconds);
      return true;
    }
    const DWORD r = WaitForMultipleObjects(count, handles, FALSE, milliseconds);
    return !(style.stop && r == WAIT_OBJECT_0 + count - 1);
  }
  const ULONGLONG deadline = milliseconds == INFINITE ? 0 : GetTickCount64() + milliseconds;
  for (;;) {
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return true;
      left = static_cast<DWORD>(deadline - now);
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(handle ? 1 : 0, handle ? &handle : nullptr, left, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (handle && r == WAIT_OBJECT_0) return true;
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      // The window is disabled meanwhile; input that still reaches the
      // queue is dropped rather than acted on.
      if (IsInput(msg.message)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

InstallOutcome InstallPackage(const HeldPackage& package, const WaitStyle& style) {
  if (!package.held()) return {ExitKind::Failure, RunOutcome{false, package.error(), {}}};
  const std::wstring& packagePath = package.path();
  const std::wstring system = win::SystemFolder();
  // Never msiexec of, or working in, whatever the current folder is.
  if (system.empty()) return {ExitKind::Failure, RunOutcome{false, ERROR_PATH_NOT_FOUND, {}}};
  const std::wstring msiexec = system + L"\\msiexec.exe";
  bool quit = false;
  auto runOnce = [&]() -> RunOutcome {
    RunOutcome outcome;
    if (quit) {  // the program is ending: no further run
      outcome.started = true;
      outcome.code = ERROR_INSTALL_USEREXIT;
      return outcome;
    }
    LogFile logFile = NewLogFile(packagePath);
    const std::wstring& log = logFile.path;
    const auto line = InstallCommandLine(win::Narrow(msiexec), win::Narrow(packagePath), win::Narrow(log), Switches());
    if (logFile.file) {
      // Windows Installer writes its log in the ANSI code page and appends
      // to this header.
      if (line) WriteAnsi(logFile.file.get(), win::Widen(LogHeader(*line)));
      logFile.file.reset();
    }
    // The system folder as working folder: nothing beside the package or in
    // the installer's own working folder is looked at.
    Started child = line ? Start(msiexec, win::Widen(*line), system) : Started{{}, ERROR_INVALID_NAME};
    if (!child.process) {
      if (!log.empty()) DeleteFileW(log.c_str());
      outcome.code = child.error;
      return outcome;
    }
    outcome.started = true;
    outcome.logPath = win::Narrow(log);
    if (!WaitFor(child.process.get(), INFINITE, style)) {
      quit = true;  // the program is ending; the installation goes on by itself
      outcome.code = ERROR_INSTALL_USEREXIT;
      return outcome;
    }
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    outcome.code = code;
    return outcome;
  };
  return InstallWithRetry(runOnce, [&](unsigned ms) {
    if (!quit && !WaitFor(nullptr, ms, style)) quit = true;
  });
}

}  // namespace tarni::installer
