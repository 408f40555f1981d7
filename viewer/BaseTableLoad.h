// Reads the installed-base table off the window's thread: on a thread of its
// own, in a single-threaded apartment of its own, where every proxy of the
// shell's objects is made, used and released. The window, already shown, is
// used meanwhile; the table is handed to the window's thread whole, once,
// through a message posted to the window.
//
// The map shell may take many seconds to start, or never answer. The window
// never waits for the thread: when it goes, the thread is told to stop at
// its next call and to release what it holds, and nothing is posted to the
// window any more. A thread still inside a call of a shell that does not
// answer is left to the end of the process.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>

#include "DefinitionUnit.h"
#include "tarni/win/handles.h"

namespace tarni::viewer {

class BaseTableLoad {
 public:
  BaseTableLoad();
  // Abandons a load still under way; never waits for it.
  ~BaseTableLoad();
  BaseTableLoad(const BaseTableLoad&) = delete;
  BaseTableLoad& operator=(const BaseTableLoad&) = delete;

  // Starts reading. Without a thread of its own (the system refused one) the
  // table is read here and now.
  void Start();
  // Posts `message` to `window` once the table is read (at once when it
  // already is).
  void Notify(HWND window, UINT message);
  // The table, on the window's thread after the message: once; nothing
  // before the table is read or after it was taken.
  std::unique_ptr<const InstalledBaseTable> Take();
  // The window is going: nothing is posted any more, and a load under way
  // stops before its next call into the shell, releasing what it holds.
  void Abandon();
  // Waits up to `ms` for the reading thread to end; false when it is still
  // inside a call into the shell.
  bool WaitForEnd(DWORD ms) const;

 private:
  struct Shared;
  static DWORD WINAPI Run(void* parameter);

  std::shared_ptr<Shared> shared_;
  tarni::win::UniqueHandle thread_;
};

}  // namespace tarni::viewer
