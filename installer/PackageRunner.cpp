// Package runner: msiexec by its full path, the package by its full path in
// quotes, a fresh log per run, the exit code read.
#include "PackageRunner.h"

#include <cstdio>
#include <vector>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  return n && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// The temporary-files folder, ending with a backslash.
std::wstring TempFolder() {
  std::wstring folder = win::TempFolder();
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

struct LogFile {
  std::wstring path;  // empty when none could be made
  win::UniqueHandle file;
};

// Creates a new log file for this run, never taking over an existing one.
LogFile NewLogFile(const std::wstring& packagePath) {
  const std::wstring folder = TempFolder();
  if (folder.empty()) return {};
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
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

std::wstring FolderOf(const std::wstring& path) { return win::Widen(FolderPart(win::Narrow(path))); }

}  // namespace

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

InstallOutcome InstallPackage(const std::wstring& packagePath, const WaitStyle& style) {
  const std::wstring msiexec = SystemFolder() + L"\\msiexec.exe";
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
    const auto line =
        InstallCommandLine(win::Narrow(msiexec), win::Narrow(packagePath), win::Narrow(log));
    if (logFile.file) {
      // Windows Installer writes its log in the ANSI code page and appends
      // to this header.
      if (line) WriteAnsi(logFile.file.get(), win::Widen(LogHeader(*line)));
      logFile.file.reset();
    }
    Started child = line ? Start(msiexec, win::Widen(*line), FolderOf(packagePath))
                         : Started{{}, ERROR_INVALID_NAME};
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

bool RunProgram(const std::wstring& executablePath, const WaitStyle& style) {
  Started child = Start(executablePath, L"\"" + executablePath + L"\"", FolderOf(executablePath));
  if (!child.process) return false;
  WaitFor(child.process.get(), INFINITE, style);
  return true;
}

}  // namespace tarni::installer
