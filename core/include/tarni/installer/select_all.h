// The select-all label of the city group: a flag flipped by each click that
// ticks or unticks every box and names the next action.
#pragma once
#include <string>

namespace tarni::installer {

inline constexpr const char* kSelectAllInitialCaption = " Выбрать все города";

class SelectAll {
 public:
  struct Change {
    bool tickAll;         // the state every box gets
    std::string caption;  // the label's new caption
  };
  Change Click();
  bool flag() const { return flag_; }

 private:
  bool flag_ = false;
};

}  // namespace tarni::installer
