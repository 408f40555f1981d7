// The programs running now, by the full path of their executable: the
// uninstaller and the setup program look for the viewers they would remove
// or replace.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tarni::setup {

// Every process but this one whose executable's path can be read.
std::vector<std::wstring> RunningProgramPaths();

// The full path of the process's executable; empty when it cannot be read.
std::wstring ProcessImagePath(DWORD processId);

}  // namespace tarni::setup
