// The entry fields' own behaviour, as subclasses of their edit boxes: in the
// eight number fields Enter and the exit on leaving the field; in the two
// hemisphere letter fields the click that toggles the letter; in all ten
// the whole-position paste (Ctrl+V, Shift+Insert, WM_PASTE), its undo
// (Ctrl+Z, WM_UNDO) and the fields' own edit menu. Each turns the message
// into a presenter call; the window decides nothing here.
#pragma once
#include <windows.h>

#include "tarni/viewer/presenter.h"
#include "tarni/win/window.h"

namespace tarni::viewer {

// What the entry fields ask of the window that holds them.
class EntryFieldHost {
 public:
  virtual ViewerPresenter& Presenter() = 0;
  // The window the fields belong to.
  virtual HWND Form() const = 0;
  // Errors escaping a field's handling are shown as the window's are.
  virtual const win::ErrorBoundary& Errors() const = 0;
  // The focus left the field for another control of the window: its exit
  // handling runs once the focus change is complete.
  virtual void ExitLater(Field field) = 0;
  // Runs the exit handling of the field that just lost the focus, if any;
  // false when that field's text was not a number.
  virtual bool RunPendingExit() = 0;

 protected:
  ~EntryFieldHost() = default;
};

// Subclasses a number field or a hemisphere letter field; throws
// std::runtime_error when the system refuses.
void SubclassNumberField(HWND field, Field which, EntryFieldHost& host);
void SubclassHemisphereField(HWND field, Hemisphere which, EntryFieldHost& host);

}  // namespace tarni::viewer
