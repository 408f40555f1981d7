// A control subclassed together with a state of its own (the mouse over
// it, a fade under way, whom to tell of a change): the state is made when
// the control is subclassed and freed when the control is destroyed, so it
// can never outlive its control nor be freed under it.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <utility>

#include "tarni/win/handles.h"

namespace tarni::win {

// A subclass procedure with its control's state; DefSubclassProc gives the
// control's own handling.
template <class State>
using StatefulProc = LRESULT (*)(HWND control, UINT message, WPARAM wParam, LPARAM lParam, State& state);

namespace detail {

template <class State, StatefulProc<State> Proc>
LRESULT CALLBACK SubclassWithState(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
  State& state = *reinterpret_cast<State*>(data);
  if (message != WM_NCDESTROY) return Proc(control, message, wParam, lParam, state);
  // The control's last message: its state goes with it, after the
  // procedure has seen the message.
  const Owned<State> owned(&state);
  RemoveWindowSubclass(control, &SubclassWithState<State, Proc>, 0);
  return Proc(control, message, wParam, lParam, state);
}

}  // namespace detail

// Subclasses the control with Proc and gives it `state`; false (and the
// state freed) when the system refuses.
template <class State, StatefulProc<State> Proc>
bool SubclassControl(HWND control, State state) {
  Owned<State> owned(new State(std::move(state)));
  if (!SetWindowSubclass(control, &detail::SubclassWithState<State, Proc>, 0,
                         reinterpret_cast<DWORD_PTR>(owned.get())))
    return false;
  owned.release();  // the control's now, until WM_NCDESTROY
  return true;
}

}  // namespace tarni::win
