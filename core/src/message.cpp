// The error box of a window that could not be made.
#include "tarni/message.h"

namespace tarni {

std::string WindowCreationFailedMessage(std::string_view firstLine, const std::string& reason) {
  std::string text(firstLine);
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

}  // namespace tarni
