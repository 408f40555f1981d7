// While an object of this class lives, the system refuses to make the child
// window with a given control ID in every program started with
// TARNI_REFUSE_CONTROL naming that ID: the hook library
// faults/refuse_control.c set as a global WH_CBT hook. For the tests of a
// main window that cannot be made whole.
#pragma once

#include <windows.h>

#include <string>

namespace tarni::test {

class RefusedControl {
 public:
  explicit RefusedControl(const std::wstring& hookLibrary) {
    library_ = LoadLibraryW(hookLibrary.c_str());
    if (!library_) return;
    auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library_, "RefuseControl")));
    if (proc) hook_ = SetWindowsHookExW(WH_CBT, proc, library_, 0);
  }
  ~RefusedControl() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (library_) FreeLibrary(library_);
  }
  RefusedControl(const RefusedControl&) = delete;
  RefusedControl& operator=(const RefusedControl&) = delete;
  explicit operator bool() const { return hook_ != nullptr; }

 private:
  HMODULE library_ = nullptr;
  HHOOK hook_ = nullptr;
};

}  // namespace tarni::test
