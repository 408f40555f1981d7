// The deployment's error texts.
#include "tarni/installer/deployment.h"

namespace tarni::installer {
namespace {

// Builds the messages shown when a deployment step fails or a shortcut is refused. The open,
// create, read and write texts share one English frame that differs only in its verb, while the
// grant and shortcut texts are Russian. Each function returns a new string and keeps no state, so
// they can be called in any order.
std::string FileErrorMessage(std::string_view verb, std::string_view path, std::string_view systemText) {
  return "Cannot " + std::string(verb) + " file \"" + std::string(path) + "\". " + std::string(systemText);
}

}  // namespace

std::string CannotOpenMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("open", path, systemText);
}

std::string CannotCreateMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("create", path, systemText);
}

std::string CannotReadMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("read", path, systemText);
}

std::string CannotWriteMessage(std::string_view path, std::string_view systemText) {
  return FileErrorMessage("write", path, systemText);
}

std::string UsersGrantFailedMessage(std::string_view path, std::string_view systemText) {
  return "Не удалось разрешить пользователям запись в файл \"" + std::string(path) + "\". " +
         std::string(systemText) + "\nПользователи без прав администратора не смогут показать карту.";
}

std::string ShortcutRefusedMessage(ShortcutRefusal refusal) {
  switch (refusal) {
    case ShortcutRefusal::OutsideProfile:
      return "Ярлык на рабочем столе не создан: папка рабочего стола находится вне профиля пользователя.";
    case ShortcutRefusal::Link:
      return "Ярлык на рабочем столе не создан: папка рабочего стола является ссылкой на другую папку.";
  }
  // Reached only by a value that neither case handles. DeployViewer would then add an empty line
  // to its message, so a new enumerator needs a sentence of its own above.
  return {};
}

}  // namespace tarni::installer
