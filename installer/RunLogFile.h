// The file of the run log (tarni/installer/run_log.h): the one /log= names,
// appended to, or a new one in the run's log folder for a silent run.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/installer/run_log.h"
#include "tarni/win/handles.h"

namespace tarni::installer {

class RunLogFile : public RunLogOutput {
 public:
  // Opens the file for appending (a relative path from the current folder),
  // making it when it is missing (a new file
  // starts with UTF-8's byte order mark, so that every editor reads it as
  // UTF-8); false, with the system's text, when it cannot be opened.
  bool Open(const std::wstring& path, std::string& error);
  bool open() const { return static_cast<bool>(file_); }
  // Adds a whole line at the end, at once (the caller keeps lines in order).
  void Write(const std::string& line) override;
  std::string Now() override;

 private:
  win::UniqueHandle file_;
};

}  // namespace tarni::installer
