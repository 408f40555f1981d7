// Programs using files: the Restart Manager's list, and the processes whose
// executable is one of the files (found by their image's path, as the
// uninstaller looks for running viewers).
#include "FilesInUse.h"

#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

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

std::wstring ImagePath(DWORD processId) {
  const win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  return win::FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
           DWORD size = static_cast<DWORD>(capacity);
           if (QueryFullProcessImageNameW(process.get(), 0, buffer, &size)) return size + 1;
           return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? 2 * capacity : 0;
         })
      .value_or(std::wstring());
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
  std::vector<RM_PROCESS_INFO> found;
  for (int attempt = 0; attempt < 4; ++attempt) {
    UINT needed = 0, count = static_cast<UINT>(found.size());
    DWORD reasons = 0;
    const DWORD status = RmGetList(session.handle(), &needed, &count, found.data(), &reasons);
    if (status == ERROR_MORE_DATA) {
      found.resize(needed);
      continue;
    }
    if (status != ERROR_SUCCESS) return;
    found.resize(count);
    break;
  }
  for (const RM_PROCESS_INFO& info : found) {
    if (info.Process.dwProcessId == GetCurrentProcessId()) continue;
    std::wstring program = ImagePath(info.Process.dwProcessId);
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
