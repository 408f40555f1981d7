// Reads the start of a file the viewer was given (at the start, "Open with",
// a drop) off the window's thread, so that a slow share or a read that never
// returns does not hold the window: on a thread of its own, whose content is
// handed to the window's thread through a message posted to the window.
//
// Only a disk file is read: the path must name one by its form
// (IsDiskFilePath), and the handle opened must be a disk file's. It is
// opened for identification only, so that whatever serves it (a pipe's
// server, a share's server) cannot act as the user.
//
// The window never waits for the thread: when it gives a read up (its time
// ran out, another came, the window goes) nothing is posted any more, and a
// thread still inside a call that does not return is left to the end of
// the process.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "tarni/viewer/arrival.h"
#include "tarni/win/handles.h"

namespace tarni::viewer {

// The file's first kFileReadBytes, read on the calling thread.
FileContent ReadGivenFile(const std::wstring& path);

class FileRead {
 public:
  FileRead() = default;
  // Gives up a read under way; never waits for it.
  ~FileRead();
  FileRead(const FileRead&) = delete;
  FileRead& operator=(const FileRead&) = delete;

  // Starts reading `path`, giving up a read under way; once read, posts
  // `message` to `window` with `number` as its wParam. False when no thread
  // could be made (nothing is read then).
  bool Start(const std::wstring& path, unsigned number, HWND window, UINT message);
  // The content of read `number`, on the window's thread after its message:
  // once; nothing for a read given up or not yet done.
  std::optional<FileContent> Take(unsigned number);
  // Nothing of the read under way is posted any more; its thread is asked
  // to leave a read that does not return and left to end on its own.
  void Abandon();

  // Reads `path` on a thread of its own and waits for it at most `ms`:
  // nothing when the time ran out (the thread is left as Abandon leaves it).
  static std::optional<FileContent> ReadWithin(const std::wstring& path, DWORD ms);

 private:
  struct Shared;
  static DWORD WINAPI Run(void* parameter);
  // A thread reading for `shared`; empty when none could be made.
  static tarni::win::UniqueHandle StartThread(const std::shared_ptr<Shared>& shared);
  static void GiveUp(Shared& shared, HANDLE thread);

  std::shared_ptr<Shared> shared_;
  tarni::win::UniqueHandle thread_;
};

}  // namespace tarni::viewer
