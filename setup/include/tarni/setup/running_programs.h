// The programs running now, by the full path of their executable: the
// uninstaller and the setup program look for the viewers they would remove
// or replace.
#pragma once
#include <string>
#include <vector>

namespace tarni::setup {

// Every process but this one whose executable's path can be read.
std::vector<std::wstring> RunningProgramPaths();

}  // namespace tarni::setup
