// Which programs use the files a deployment is to replace: asked of the
// Restart Manager, as Windows Installer asks it, and of the running
// processes' executables.
#pragma once
#include <string>
#include <vector>

namespace tarni::installer {

// The programs (by the path of their executable, or by the name the Restart
// Manager gives where the path cannot be read) that hold one of the files
// open or loaded, or run from it; each once, this process never.
std::vector<std::wstring> ProgramsUsing(const std::vector<std::wstring>& files);

}  // namespace tarni::installer
