// The run log's file.
#include "RunLogFile.h"

#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
bool RunLogFile::Open(const std::wstring& path, std::string& error) {
  // OPEN_ALWAYS keeps what an existing file holds. GENERIC_WRITE does not include the right to
  // read attributes, which the size query below needs, so it is asked for as well. Others may read
  // the log while it is open, but not write to it.
  file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) {
    error = win::Narrow(win::SystemErrorText(GetLastError()));
    return false;
  }
  LARGE_INTEGER size{};
  // An existing file that is still empty gets the mark too.
  if (GetFileSizeEx(file_.get(), &size) && size.QuadPart == 0) Write("\xEF\xBB\xBF");
  return true;
}

void RunLogFile::Write(const std::string& line) {
  if (!file_) return;
  LARGE_INTEGER end{};
  SetFilePointerEx(file_.get(), end, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string RunLogFile::Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LogTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

}  // namespace tarni::installer
