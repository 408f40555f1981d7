// The window's keys. Letters go with Ctrl, so that typing in a field is
// never taken; the edit boxes' own keys (Ctrl+A, C, V, X, Z, Y, Ctrl or
// Shift with Insert and Delete) stay theirs, and Ctrl+H is kept free.
#include "tarni/viewer/keys.h"

namespace tarni::viewer {

namespace {

constexpr KeyBinding kBindings[] = {
    {KeyCommand::ShowIn2Gis, kCtrl, 'D'},
    {KeyCommand::ShowInGoogleEarth, kCtrl, 'E'},
    {KeyCommand::ShowInGoogleMaps, kCtrl, 'M'},
    {KeyCommand::MapMenu, kCtrl | kShift, 'M'},
    // Windows' own key for closing a window, bound to the button's click.
    {KeyCommand::Close, kAlt, kKeyF4},
    {KeyCommand::CopyPosition, kCtrl | kShift, 'C'},
};

}  // namespace

std::span<const KeyBinding> KeyBindings() { return kBindings; }

std::optional<KeyBinding> KeyOf(KeyCommand command) {
  for (const KeyBinding& binding : kBindings)
    if (binding.command == command) return binding;
  return std::nullopt;
}

std::string KeyText(const KeyBinding& binding) {
  std::string text;
  if (binding.modifiers & kCtrl) text += "Ctrl+";
  if (binding.modifiers & kShift) text += "Shift+";
  if (binding.modifiers & kAlt) text += "Alt+";
  if (binding.key >= 0x70 && binding.key <= 0x87) {
    text += "F" + std::to_string(binding.key - 0x70 + 1);
  } else {
    text += static_cast<char>(binding.key);
  }
  return text;
}

}  // namespace tarni::viewer
