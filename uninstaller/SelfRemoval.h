// How the uninstaller removes its own file, which Windows keeps while it
// runs: a copy of it in a new folder of the temporary-files folder is
// started (the second stage), waits for this process to end, removes the
// original and, if asked, the original's folder when it is empty, and has
// itself and its folder removed at the next restart. Where the copy cannot
// be made or started, the original and its folder are removed at the next
// restart instead.
#pragma once
#include <cstdint>
#include <string>

namespace tarni::uninstaller {

// The first stage: starts the second and returns; the caller then ends.
void StartSecondStage(const std::wstring& original, bool andFolder);

// The second stage, in the copy: `waitFor` is the first stage's process
// handle, inherited. Only a file named like the uninstaller is removed.
void FinishRemoval(std::uintptr_t waitFor, const std::wstring& original, bool andFolder);

}  // namespace tarni::uninstaller
