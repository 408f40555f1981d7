// A given file read on a thread of its own (see FileRead.h).
#include "FileRead.h"

#include <utility>

#include "tarni/win/text.h"

namespace tarni::viewer {

namespace {

// The reading thread's stack: one file call and a buffer on the heap.
constexpr SIZE_T kStackBytes = 64 * 1024;

class Guard {
 public:
  explicit Guard(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Guard() { ReleaseSRWLockExclusive(&lock_); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  SRWLOCK& lock_;
};

// No such file, or a folder: what a path that names nothing to read is.
bool NamesNoFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

FileContent ReadGivenFile(const std::wstring& path) {
  // A device, a pipe or the device namespace is not even looked at.
  if (!IsDiskFilePath(win::Narrow(path))) return {true, std::nullopt};
  // Identification only: a server behind the name learns who asks and can
  // do nothing as the user.
  const win::UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!file) return {!NamesNoFile(path), std::nullopt};
  // What the name led to must be a file on a disk, whatever its form said.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {true, std::nullopt};
  std::string bytes(kFileReadBytes, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr))
      return {true, std::nullopt};
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return {true, std::move(bytes)};
}

// What the window's thread and the reading thread share; kept alive by both,
// so that either may end first.
struct FileRead::Shared {
  std::wstring path;
  unsigned number = 0;

  // The fields below are guarded by the lock.
  SRWLOCK lock = SRWLOCK_INIT;
  HWND window = nullptr;
  UINT message = 0;
  std::optional<FileContent> content;

  void Finish(FileContent result) {
    const Guard guard(lock);
    content = std::move(result);
    // Under the lock: the window cannot give the read up between the check
    // and the post.
    if (window) PostMessageW(window, message, number, 0);
  }
};

FileRead::~FileRead() { Abandon(); }

DWORD WINAPI FileRead::Run(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(parameter));
  const std::shared_ptr<Shared> shared = *owner;
  FileContent content{true, std::nullopt};
  try {
    content = ReadGivenFile(shared->path);
  } catch (...) {
    // Out of memory: the file counts as unreadable. No error leaves a
    // thread's entry.
  }
  shared->Finish(std::move(content));
  return 0;
}

win::UniqueHandle FileRead::StartThread(const std::shared_ptr<Shared>& shared) {
  auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared);
  win::UniqueHandle thread(
      CreateThread(nullptr, kStackBytes, &Run, parameter.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread) parameter.release();  // the thread owns it now
  return thread;
}

void FileRead::GiveUp(Shared& shared, HANDLE thread) {
  {
    const Guard guard(shared.lock);
    shared.window = nullptr;
  }
  // A read that does not return is asked to end; one that ignores this is
  // left to the end of the process.
  if (thread) CancelSynchronousIo(thread);
}

bool FileRead::Start(const std::wstring& path, unsigned number, HWND window, UINT message) {
  Abandon();
  auto shared = std::make_shared<Shared>();
  shared->path = path;
  shared->number = number;
  shared->window = window;
  shared->message = message;
  win::UniqueHandle thread = StartThread(shared);
  if (!thread) return false;
  shared_ = std::move(shared);
  thread_ = std::move(thread);
  return true;
}

std::optional<FileContent> FileRead::Take(unsigned number) {
  if (!shared_ || shared_->number != number) return std::nullopt;
  std::optional<FileContent> content;
  {
    const Guard guard(shared_->lock);
    if (!shared_->window) return std::nullopt;  // given up
    content = std::move(shared_->content);
  }
  if (!content) return std::nullopt;
  // The thread posted its last and is ending: its handle goes with it.
  WaitForSingleObject(thread_.get(), 1000);
  thread_.reset();
  shared_.reset();
  return content;
}

void FileRead::Abandon() {
  if (shared_) GiveUp(*shared_, thread_.get());
  thread_.reset();
  shared_.reset();
}

std::optional<FileContent> FileRead::ReadWithin(const std::wstring& path, DWORD ms) {
  auto shared = std::make_shared<Shared>();
  shared->path = path;
  const win::UniqueHandle thread = StartThread(shared);
  if (!thread) return std::nullopt;
  if (WaitForSingleObject(thread.get(), ms) != WAIT_OBJECT_0) {
    GiveUp(*shared, thread.get());
    return std::nullopt;
  }
  const Guard guard(shared->lock);
  return std::move(shared->content);
}

}  // namespace tarni::viewer
