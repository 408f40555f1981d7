// What the programs' message boxes share: the icon a message carries, and
// the error box of a main window that the system would not make whole.
#pragma once
#include <string>
#include <string_view>

namespace tarni {

// The first line of the error box of a main window that could not be made,
// unless the program names its window ("…окно программы установки.").
inline constexpr const char* kWindowCreationFailedText = "Не удалось создать окно программы.";

// The icon of a message box; None shows the text alone.
enum class MessageIcon { None, Information, Warning, Error };

// A main window could not be made whole: the window's first line
// ("Не удалось создать окно программы.") and, on the next line, the
// system's reason when it gave one.
std::string WindowCreationFailedMessage(std::string_view firstLine, const std::string& reason);

}  // namespace tarni
