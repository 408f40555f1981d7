// The select-all label's flag.
#include "tarni/installer/select_all.h"

namespace tarni::installer {

SelectAll::Change SelectAll::Click() {
  flag_ = !flag_;
  return {flag_, flag_ ? "Отменить выбор" : "Выбрать все города"};
}

}  // namespace tarni::installer
