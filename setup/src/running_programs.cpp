// The running programs, from a snapshot of the processes.
#include "tarni/setup/running_programs.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"

namespace tarni::setup {

// Walks a process snapshot and turns each identifier into a full executable path, leaving out the
// calling process. A process that cannot be opened or queried yields an empty path and is dropped,
// so the result can be shorter than the process list. Two processes of one executable give two
// equal entries.
std::wstring ProcessImagePath(DWORD processId) {
  const win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  return win::FillGrowing([&](wchar_t* buffer, std::size_t capacity) -> std::size_t {
           DWORD size = static_cast<DWORD>(capacity);
           // On success size excludes the null, so the answer adds it. A short buffer asks for
           // double the capacity, and 0 stands for any other error.
           if (QueryFullProcessImageNameW(process.get(), 0, buffer, &size)) return size + 1;
           return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? 2 * capacity : 0;
         })
      .value_or(std::wstring());
}

std::vector<std::wstring> RunningProgramPaths() {
  std::vector<std::wstring> programs;
  const win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return programs;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    std::wstring path = ProcessImagePath(entry.th32ProcessID);
    if (!path.empty()) programs.push_back(std::move(path));
  }
  return programs;
}

}  // namespace tarni::setup
