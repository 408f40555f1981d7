// The select-all label's flag.
#include "tarni/install/select_all.h"

namespace tarni::install {

SelectAll::Change SelectAll::Click() {
  flag_ = !flag_;
  return {flag_, flag_ ? "Отменить выбор" : "Выбрать все города"};
}

}  // namespace tarni::install
