// Programs using files: the Restart Manager's list, and the processes whose
// executable is one of the files (found by their image's path, as the
// uninstaller looks for running viewers).
#include "FilesInUse.h"

#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

#include <memory>

#include "tarni/setup/running_programs.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"

namespace tarni::installer {
namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

void AddOnce(std::vector<std::wstring>& programs, const std::wstring& program) {
  for (const std::wstring& known : programs)
    if (SamePath(known, program)) return;
  programs.push_back(program);
}

// The Restart Manager's session, ended with its owner.
class RestartManagerSession {
 public:
  RestartManagerSession() {
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    started_ = RmStartSession(&handle_, 0, key) == ERROR_SUCCESS;
  }
  ~RestartManagerSession() {
    if (started_) RmEndSession(handle_);
  }
  RestartManagerSession(const RestartManagerSession&) = delete;
  RestartManagerSession& operator=(const RestartManagerSession&) = delete;
  bool started() const { return started_; }
  DWORD handle() const { return handle_; }

 private:
  DWORD handle_ = 0;
  bool started_ = false;
};

void AskRestartManager(const std::vector<std::wstring>& files, std::vector<std::wstring>& programs) {
  const RestartManagerSession session;
  if (!session.started() || files.empty()) return;
  std::vector<LPCWSTR> names;
  for (const std::wstring& file : files) names.push_back(file.c_str());
  if (RmRegisterResources(session.handle(), static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr) !=
      ERROR_SUCCESS)
    return;
  // Asked again while more programs come than there is room for.
  std::unique_ptr<RM_PROCESS_INFO[]> found;
  UINT count = 0;
  for (int attempt = 0;; ++attempt) {
    UINT needed = 0;
    DWORD reasons = 0;
    const DWORD status = RmGetList(session.handle(), &needed, &count, found.get(), &reasons);
    if (status == ERROR_SUCCESS) break;
    if (status != ERROR_MORE_DATA || attempt == 3) return;
    found.reset(new RM_PROCESS_INFO[needed]);
    count = needed;
  }
  for (UINT i = 0; i < count; ++i) {
    const RM_PROCESS_INFO& info = found[i];
    if (info.Process.dwProcessId == GetCurrentProcessId()) continue;
    std::wstring program = setup::ProcessImagePath(info.Process.dwProcessId);
    if (program.empty()) program = info.strAppName;
    if (!program.empty()) AddOnce(programs, program);
  }
}

}  // namespace

std::vector<std::wstring> ProgramsUsing(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> programs;
  AskRestartManager(files, programs);
  // A program running from one of the files, also where the Restart
  // Manager does not answer.
  for (const std::wstring& running : setup::RunningProgramPaths())
    for (const std::wstring& file : files)
      if (SamePath(running, file)) AddOnce(programs, running);
  return programs;
}

}  // namespace tarni::installer
