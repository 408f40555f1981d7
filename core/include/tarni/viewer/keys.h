// The viewer window's keys: one for each button, the map menu and the copy
// of the position, with the text that names each key to the user (in the
// buttons' tooltips, the menus and the README). The keys are Windows'
// virtual-key codes: a capital letter or a digit is its own code.
#pragma once
#include <optional>
#include <span>
#include <string>

namespace tarni::viewer {

enum class KeyCommand {
  ShowIn2Gis,         // the "  ДубльГис  " button
  ShowInGoogleEarth,  // "GoogleEarth"
  ShowInGoogleMaps,   // "GoogleMaps"
  MapMenu,            // the menu of the other maps
  Close,              // "   Выход   "
  CopyPosition,       // the position in its first copy form
};

enum KeyModifier : unsigned { kCtrl = 1, kShift = 2, kAlt = 4 };

inline constexpr unsigned kKeyF4 = 0x73;

struct KeyBinding {
  KeyCommand command;
  unsigned modifiers;  // KeyModifier flags
  unsigned key;        // virtual-key code
};

// Every key of the window, one per command.
std::span<const KeyBinding> KeyBindings();
// The key of a command; nothing when it has none.
std::optional<KeyBinding> KeyOf(KeyCommand command);
// "Ctrl+Shift+C", "Alt+F4".
std::string KeyText(const KeyBinding& binding);

}  // namespace tarni::viewer
