// The run lock: a mutex in the global namespace that only SYSTEM and
// Administrators may open.
#include "tarni/setup/run_lock.h"

#include <sddl.h>

#include "tarni/deployment/session.h"
#include "tarni/win/text.h"

namespace tarni::setup {

RunLock::RunLock() {
  win::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(win::Widen(deployment::kRunMutexSecurity).c_str(),
                                                            SDDL_REVISION_1, descriptor.put(), nullptr))
    return;
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  // Made, or opened when another run made it; one that cannot be opened
  // (made by someone else, with other rights) counts as held by another.
  mutex_.reset(CreateMutexW(&security, FALSE, win::Widen(deployment::kRunMutexName).c_str()));
  if (!mutex_) return;
  const DWORD waited = WaitForSingleObject(mutex_.get(), 0);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

RunLock::~RunLock() {
  if (held_) ReleaseMutex(mutex_.get());
}

}  // namespace tarni::setup
