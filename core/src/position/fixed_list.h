// A list of a few values kept on the stack, with a fixed room: the reader
// runs at every number of a long paste, so its lists are not allocated. A
// value past the room is not taken, and the list says so: a reader whose
// list ran full gives no reading at that place rather than a partial one.
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>

namespace tarni::position {

template <typename T, std::size_t Room>
class FixedList {
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  FixedList() {}
  // False, and overflowed() from now on, when the room is full.
  bool push_back(const T& value) {
    if (size_ == Room) {
      overflowed_ = true;
      return false;
    }
    new (&items_[size_++].value) T(value);
    return true;
  }
  std::size_t size() const { return size_; }
  bool overflowed() const { return overflowed_; }
  static constexpr std::size_t room() { return Room; }
  T* begin() { return &items_[0].value; }
  T* end() { return &items_[0].value + size_; }

 private:
  // Left unset until used.
  union Slot {
    Slot() {}
    T value;
  };
  Slot items_[Room];
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

}  // namespace tarni::position
