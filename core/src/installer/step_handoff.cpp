// Hand-over of synchronised steps between the worker and the window's thread.
#include "tarni/installer/step_handoff.h"

#include <exception>

namespace tarni::installer {

void StepHandoff::Run(const std::function<void()>& step, const std::function<bool(const void*)>& post) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  state_ = State::Posted;
  token_ = &step;
  if (!post(token_)) {
    state_ = State::None;
    token_ = nullptr;
    return;
  }
  changed_.wait(lock, [&] { return state_ == State::Done || (closed_ && state_ == State::Posted); });
  // Done, or dropped before it began: the window's thread will not touch
  // `step` from now on (it finds no step posted).
  state_ = State::None;
  token_ = nullptr;
}

void StepHandoff::RunPosted(const void* token, const std::function<void(const std::string&)>& report) {
  {
    const std::lock_guard lock(mutex_);
    // A step dropped when the window began closing: its worker has gone on.
    if (state_ != State::Posted || token != token_ || closed_) return;
    state_ = State::Running;
  }
  // Releases the worker however the step and its report end.
  struct Release {
    StepHandoff& self;
    ~Release() {
      {
        const std::lock_guard lock(self.mutex_);
        self.state_ = State::Done;
      }
      self.changed_.notify_all();
    }
  } release{*this};
  std::string error;
  try {
    (*static_cast<const std::function<void()>*>(token))();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unexpected error";
  }
  report(error);
}

void StepHandoff::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool StepHandoff::closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace tarni::installer
