// What the window tells the user and assistive technology about its
// controls, one row per control: the name a screen reader says for it, set
// the Windows way through the accessibility annotation service, without
// touching the controls' order or the Tab order; and for a button its key,
// given as its accessible keyboard shortcut and shown in its tooltip.
#pragma once
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <wrl/client.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarni/viewer/keys.h"

namespace tarni::viewer {

struct ControlDescription {
  int id;
  const wchar_t* name;
  // The button's key, if it has one.
  std::optional<KeyCommand> key = std::nullopt;
  // The control shows a state (the base status): its text follows its name,
  // "Состояние базы: Установлен".
  bool nameWithText = false;
};

std::span<const ControlDescription> ControlDescriptions();

// The key of a command as the user reads it ("Ctrl+D"); empty without one.
std::wstring KeyName(KeyCommand command);

// A tooltip for each described control with a key: its name and the key.
// Made with the window; a tooltip the system refuses is only missing (the
// keys work without it).
void AddKeyTooltips(HWND window);

// The accessible names, and the buttons' keys, of the described controls.
class AccessibleNames {
 public:
  AccessibleNames() = default;
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;
  ~AccessibleNames() { Clear(); }

  // Names the window's controls; needs the thread in its COM apartment.
  // Where the system has no annotation service, the controls keep the
  // names Windows gives them by itself.
  void Apply(HWND window);
  // A control that shows a state changed its text: its name follows.
  void Refresh(HWND control);
  // Takes the annotations back (before the window goes; they would outlive
  // its controls otherwise).
  void Clear();

 private:
  void Name(HWND control, const ControlDescription& row);

  Microsoft::WRL::ComPtr<IAccPropServices> services_;
  std::vector<HWND> named_;
};

}  // namespace tarni::viewer
