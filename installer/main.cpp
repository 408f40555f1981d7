// Program entry of the setup program: its command line, then the window
// (without arguments, as it always was) or the run without a window (/S),
// holding the lock against another setup or removal for the whole run; the
// run's exit code.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "InstallMain.h"
#include "PackageRunner.h"
#include "RunLogFile.h"
#include "SilentSetup.h"
#include "tarni/deployment/session.h"
#include "tarni/deployment/uninstall_entry.h"
#include "tarni/installer/command_line.h"
#include "tarni/installer/run_log.h"
#include "tarni/setup/elevated_com.h"
#include "tarni/setup/run_lock.h"
#include "tarni/win/handles.h"
#include "tarni/win/message_box.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

using namespace tarni::installer;
namespace deployment = tarni::deployment;
namespace win = tarni::win;

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win::Narrow(list[i]));
  LocalFree(list);
  return arguments;
}

void Box(const std::string& text, tarni::MessageIcon icon) {
  win::ShowMessageBox(nullptr, win::Widen(text), win::Widen(kInstallerCaption), icon);
}

// The help goes where it can be read: into the standard output the program
// was given (a file or a pipe), into the console of the program that
// started it, or else into a message box.
void ShowHelp() {
  const std::string text = SetupHelpText();
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const DWORD type = output && output != INVALID_HANDLE_VALUE ? GetFileType(output) : FILE_TYPE_UNKNOWN;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    DWORD written = 0;
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const win::UniqueHandle console(
        CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    const std::wstring wide = L"\r\n" + win::Widen(text);
    DWORD written = 0;
    const bool shown =
        console && WriteConsoleW(console.get(), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    FreeConsole();
    if (shown) return;
  }
  Box(text, tarni::MessageIcon::Information);
}

// The windowed setup's exit code: the run's, or 1 when its window could not
// be made (its error box was shown).
int RunWindow(HINSTANCE instance, const SetupOptions& options, SetupRun& run) {
  auto form = TInstallForm::Create(instance, {.force = options.force, .recorder = &run});
  if (!form) return 1;
  form->RunMessageLoop();
  // The one place where the worker ends: the window is gone, the worker
  // was told to stop when it began closing and its waits ended then, so the
  // form's destructor joins its thread. A package that is installing goes
  // on as a process of its own.
  form.reset();
  return run.ExitCode();
}

int Run(HINSTANCE instance) {
  const ParsedCommandLine parsed = ParseSetupCommandLine(Arguments());
  const SetupOptions& options = parsed.options;
  if (options.help) {
    ShowHelp();
    return deployment::kExitDone;
  }

  // The log: the file /log names; in a silent run without it, a file in
  // the run's log folder; a windowed run without it keeps none.
  RunLogFile log;
  std::string logError;
  const bool logNamed = parsed.error.empty() && options.logFile;
  if (logNamed && !log.Open(win::Widen(*options.logFile), logError)) {
    logError = "Не удалось открыть журнал " + *options.logFile + ". " + logError;
  }
  if (options.silent && !log.open()) {
    const std::wstring folder = LogFolder();
    std::string ignored;
    if (!folder.empty()) log.Open(folder + win::Widen(kRunLogName), ignored);
  }
  SetupRun run(log.open() ? &log : nullptr);
  run.Note("setup", "start", win::Narrow(GetCommandLineW()) + " (TarniGPS " + deployment::ProductVersion() + ")");
  const auto end = [&](int code) {
    run.Note("setup", "end", "код завершения " + std::to_string(code));
    return code;
  };

  const std::string refusal = parsed.error.empty() ? logError : parsed.error;
  if (!refusal.empty()) {
    run.Note("command line", "failed", refusal);
    if (!options.silent) Box(BadCommandLineMessage(refusal), tarni::MessageIcon::Error);
    return end(deployment::kExitBadCommandLine);
  }

  const tarni::setup::RunLock lock;
  if (!lock.held()) {
    run.Note("setup", "busy", deployment::kAnotherRunText);
    if (!options.silent) Box(deployment::kAnotherRunText, tarni::MessageIcon::Warning);
    return end(deployment::kExitAnotherRun);
  }

  SetMsiexecSwitches({.quiet = options.silent, .noRestart = options.noRestart});
  // The window's thread is a single-threaded apartment for the file dialog
  // and the shell link.
  const win::ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  tarni::setup::SetElevatedComSecurity();
  return end(options.silent ? RunSilentSetup(options, run) : RunWindow(instance, options, run));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  win::RestrictDllSearchToSystem();
  const int code = Run(instance);
  ExitProcess(static_cast<UINT>(code));
}
