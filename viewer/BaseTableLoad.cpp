// The installed-base table read on a thread of its own (see BaseTableLoad.h).
#include "BaseTableLoad.h"

#include <utility>

#include "ShellClient.h"
#include "StartMarks.h"

namespace tarni::viewer {

namespace {

// The reading thread's stack: COM's calls into the shell need little, and a
// thread's whole reservation counts as the process's memory under Wine.
constexpr SIZE_T kStackBytes = 256 * 1024;

}  // namespace

// What the window's thread and the reading thread share; kept alive by both,
// so that either may end first.
struct BaseTableLoad::Shared {
  // Set when the window goes: the load stops before its next call.
  std::atomic<bool> stop{false};

  // The fields below are guarded by the lock.
  SRWLOCK lock = SRWLOCK_INIT;
  HWND window = nullptr;
  UINT message = 0;
  bool read = false;
  std::unique_ptr<const InstalledBaseTable> table;

  class Guard {
   public:
    explicit Guard(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Guard() { ReleaseSRWLockExclusive(&lock_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    SRWLOCK& lock_;
  };

  void Finish(std::unique_ptr<const InstalledBaseTable> result) {
    const Guard guard(lock);
    table = std::move(result);
    read = true;
    // Under the lock: the window cannot go between the check and the post.
    if (window) PostMessageW(window, message, 0, 0);
  }
};

BaseTableLoad::BaseTableLoad() : shared_(std::make_shared<Shared>()) {}

BaseTableLoad::~BaseTableLoad() { Abandon(); }

DWORD WINAPI BaseTableLoad::Run(void* parameter) {
  StartMark("load-begun");
  const std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(parameter));
  const std::shared_ptr<Shared> shared = *owner;
  auto table = std::make_unique<InstalledBaseTable>();
  try {
    // The thread's own apartment: the shell's proxies are made, used and
    // released here only, and every one is released before it is left.
    const tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
    LoadInstalledBases(*table, &shared->stop);
  } catch (...) {
    // Out of memory: what was read so far is handed over, as when the shell
    // gives no further object. No error leaves a thread's entry.
  }
  StartMark("table-read");
  shared->Finish(std::move(table));
  return 0;
}

void BaseTableLoad::Start() {
  auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared_);
  thread_.reset(
      CreateThread(nullptr, kStackBytes, &Run, parameter.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread_) {
    parameter.release();  // the thread owns it now
  } else {
    Run(parameter.release());
  }
}

void BaseTableLoad::Notify(HWND window, UINT message) {
  const Shared::Guard guard(shared_->lock);
  shared_->window = window;
  shared_->message = message;
  if (shared_->read) PostMessageW(window, message, 0, 0);
}

std::unique_ptr<const InstalledBaseTable> BaseTableLoad::Take() {
  const Shared::Guard guard(shared_->lock);
  return std::move(shared_->table);
}

void BaseTableLoad::Abandon() {
  shared_->stop = true;
  const Shared::Guard guard(shared_->lock);
  shared_->window = nullptr;
}

bool BaseTableLoad::WaitForEnd(DWORD ms) const {
  return !thread_ || WaitForSingleObject(thread_.get(), ms) == WAIT_OBJECT_0;
}

}  // namespace tarni::viewer
