// The lock that a setup program or an uninstaller holds for its whole run,
// so that two of them never work at once (deployment::kRunMutexName).
#pragma once
#include <windows.h>

#include "tarni/win/handles.h"

namespace tarni::setup {

class RunLock {
 public:
  // Takes the lock unless another run holds it. One that a run left behind
  // when it ended without letting go is taken over.
  RunLock();
  // Lets go of it.
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool held() const { return held_; }

 private:
  win::UniqueHandle mutex_;
  bool held_ = false;
};

}  // namespace tarni::setup
