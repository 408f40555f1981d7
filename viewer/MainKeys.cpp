// The main window's keys and its map menu: each key of the core's table
// does what its button's click does, with the focus left where it is.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "MainUnit.h"
#include "control_ids.h"
#include "tarni/map_services.h"
#include "tarni/win/text.h"

namespace tarni::viewer {

using tarni::Field;
using tarni::win::Widen;

namespace {

using UniqueMenu = tarni::win::UniqueOwner<HMENU, &DestroyMenu>;

// FVIRTKEY is set whatever the modifiers, so the table's key is matched as a virtual-key code and
// not as a character; Ctrl with Shift gives FVIRTKEY | FCONTROL | FSHIFT.
BYTE VirtualKeyFlags(unsigned modifiers) {
  BYTE flags = FVIRTKEY;
  if (modifiers & kCtrl) flags |= FCONTROL;
  if (modifiers & kShift) flags |= FSHIFT;
  if (modifiers & kAlt) flags |= FALT;
  return flags;
}

}  // namespace

// Each command's identifier is kKeyCommandBase plus its enum value; HandleMessage subtracts the
// same base to get the command back, so the two must change together. A throw here ends the
// window's creation.
void TfMain::CreateKeys() {
  std::vector<ACCEL> table;
  for (const KeyBinding& binding : KeyBindings())
    table.push_back({VirtualKeyFlags(binding.modifiers), static_cast<WORD>(binding.key),
                     static_cast<WORD>(kKeyCommandBase + static_cast<WORD>(binding.command))});
  keys_.reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
  if (!keys_) throw std::runtime_error(tarni::win::Narrow(tarni::win::SystemErrorText(GetLastError())));
  UseAccelerators(keys_.get());
}

std::optional<Field> TfMain::FocusedNumberField() const {
  HWND focus = GetFocus();
  for (int i = 0; i < tarni::kFieldCount; ++i)
    if (fields_[i] == focus) return static_cast<Field>(i);
  return std::nullopt;
}

// A key leaves the focus in the field being typed in, so no exit has run for it. An exit still
// pending from an earlier field goes first, then the focused field's own; false from either means
// the command must not go on.
bool TfMain::SettleFocusedField() {
  if (!RunPendingExit()) return false;
  const auto field = FocusedNumberField();
  return !field || presenter_.FieldExit(*field);
}

void TfMain::OnKeyCommand(KeyCommand command) {
  if (presenter_.Busy()) return;
  switch (command) {
    // Handled before the fields are settled, so a text that is not a number cannot hold the window
    // open.
    case KeyCommand::Close:
      // As the system's own Alt+F4: nothing is asked.
      bbCloseClick();
      return;
    case KeyCommand::CopyPosition:
      // The focused field is not settled here but handed to the presenter along with the form.
      if (RunPendingExit()) presenter_.CopyPosition(CopyForm::DegreesMinutesSeconds, FocusedNumberField());
      return;
    default:
      break;
  }
  // The handlers below are called directly, without the checks that Click wraps around them, so
  // this stands in for those.
  if (!SettleFocusedField()) return;
  switch (command) {
    case KeyCommand::ShowIn2Gis:
      bbFindClick();
      break;
    case KeyCommand::ShowInGoogleEarth:
      bbFindGoogleClick();
      break;
    case KeyCommand::ShowInGoogleMaps:
      bbFindGoogleMapClick();
      break;
    case KeyCommand::MapMenu:
      ShowMapMenuBelowButton();
      break;
    default:
      break;
  }
}

void TfMain::ShowMapMenuBelowButton() {
  RECT button = {};
  GetWindowRect(Item(IDC_bbMapMenu), &button);
  ShowMapMenu({button.left, button.bottom});
}

void TfMain::ShowMapMenu(POINT at) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  // A service's identifier is its place in the list, counted from 1 (0 is
  // no choice); the remembered one is ticked.
  for (UINT i = 0; i < kMapServices.size(); ++i)
    AppendMenuW(menu.get(), MF_STRING, i + 1, (L"&" + Widen(MapServiceName(kMapServices[i]))).c_str());
  const auto preferred = std::find(kMapServices.begin(), kMapServices.end(), presenter_.PreferredMapService());
  const UINT ticked = static_cast<UINT>(preferred - kMapServices.begin()) + 1;
  CheckMenuRadioItem(menu.get(), 1, static_cast<UINT>(kMapServices.size()), ticked, MF_BYCOMMAND);
  // TPM_RETURNCMD makes the call return the chosen identifier, or 0 when the menu is dismissed;
  // the second service returns 2 and is read at index 1.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x,
                     at.y, 0, hwnd_, nullptr));
  // Busy is asked again because messages are still handled while the menu is open.
  if (chosen >= 1 && chosen <= kMapServices.size() && !presenter_.Busy())
    presenter_.ShowInMapService(kMapServices[chosen - 1]);
}

}  // namespace tarni::viewer
