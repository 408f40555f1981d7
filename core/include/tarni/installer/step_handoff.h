// The hand-over of a synchronised step from the worker to the window's
// thread: the worker posts the step and waits; the window's thread runs it
// and releases the worker on every path, also when the report of an error
// that escaped the step fails itself; once the window is closing, a step not
// yet begun is dropped and the worker released at once.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace tarni::installer {

class StepHandoff {
 public:
  // Worker: hands `step` over with `post` (which passes the token on to the
  // window's thread; false when it could not) and waits until the step has
  // run or was dropped. Returns at once, running nothing, once closed.
  void Run(const std::function<void()>& step, const std::function<bool(const void* token)>& post);

  // Window's thread, for a token that `post` passed on: runs the step unless
  // it was dropped meanwhile, handing the text of an error escaping it to
  // `report`. The worker is released however this ends; an error escaping
  // `report` goes on to the caller.
  void RunPosted(const void* token, const std::function<void(const std::string&)>& report);

  // The window is closing: a step posted but not begun is dropped (its
  // worker released); a step under way is finished and waited for by its
  // worker, since it uses what the worker holds.
  void Close();
  bool closed() const;

 private:
  enum class State { None, Posted, Running, Done };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::None;
  const void* token_ = nullptr;
  bool closed_ = false;
};

}  // namespace tarni::installer
