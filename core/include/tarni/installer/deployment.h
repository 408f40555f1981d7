// The installer's texts for a deployment that fails part-way (what is
// written and where: tarni/deployment/layout.h).
#pragma once
#include <string>
#include <string_view>

namespace tarni::installer {

// "Cannot open file "%s". %s", "Cannot create file "%s". %s", and the same
// with "read" and "write"
std::string CannotOpenMessage(std::string_view path, std::string_view systemText);
std::string CannotCreateMessage(std::string_view path, std::string_view systemText);
std::string CannotReadMessage(std::string_view path, std::string_view systemText);
std::string CannotWriteMessage(std::string_view path, std::string_view systemText);

// The deployment is done but the Users grant on the file failed: "Не удалось
// разрешить пользователям запись в файл "<path>". <system text>" and that
// users without administrator rights will not be able to show the map.
std::string UsersGrantFailedMessage(std::string_view path, std::string_view systemText);

// Why the desktop shortcut was not saved where the shell names the desktop:
// the elevated deployment writes only into the user's own profile, and never
// through a link, whatever the user's settings point at.
enum class ShortcutRefusal {
  OutsideProfile,  // the desktop folder is not inside the user's profile
  Link,            // the desktop folder is a link, or is reached through one
};

// The sentence the deployment's final message adds for a refused shortcut.
std::string ShortcutRefusedMessage(ShortcutRefusal refusal);

}  // namespace tarni::installer
