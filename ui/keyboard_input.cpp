// The window's keys and wheel. Every change goes through the controls' own
// paths, so the keyboard and the wheel write the same parameters, store the
// same values and repaint as the pointer does.
#include "ui/keyboard_focus.h"
#include "ui/slider.h"
#include "ui/window_model.h"
#include "ui/window_shell.h"

namespace {
constexpr int page_step = 10;
constexpr int wheel_notch = 120;

void step_focused(WindowState& state, int percent_delta) {
  if (state.focused_control) state.focused_control->step_value(percent_delta);
}
}  // namespace

bool handle_key_down(WindowState& state, WindowKey key, bool repeated, bool shift) {
  // Held, a key repeats; a press acts once, a move goes on.
  switch (key) {
    case WindowKey::escape:
      // As the close box: hidden, and gui 0 stored.
      shell_close_window(state);
      return true;
    case WindowKey::tab:
      move_focus(state, shift ? -1 : 1);
      break;
    case WindowKey::left:
    case WindowKey::down:
      step_focused(state, -1);
      break;
    case WindowKey::right:
    case WindowKey::up:
      step_focused(state, 1);
      break;
    case WindowKey::page_down:
      step_focused(state, -page_step);
      break;
    case WindowKey::page_up:
      step_focused(state, page_step);
      break;
    case WindowKey::home:
      step_focused(state, -100);
      break;
    case WindowKey::end:
      step_focused(state, 100);
      break;
    case WindowKey::space:
    case WindowKey::enter:
      if (state.focused_control && !repeated) state.focused_control->activate();
      break;
    default:
      return false;
  }
  // The keyboard is in use: the focus shows from now on. (A button's action may
  // have hidden or destroyed nothing of ours: the window only hides.)
  show_focus_mark(state);
  return true;
}

bool handle_wheel(WindowState& state, int delta, int x, int y) {
  // A drag in progress owns the pointer.
  if (state.capture_slider || state.dragging_window) return false;
  Component* control = find_control_at(state, x, y);
  if (!control || control->facts().role != ControlRole::slider) {
    state.wheel_control = nullptr;
    state.wheel_remainder = 0;
    return false;
  }
  if (control != state.wheel_control) {
    state.wheel_control = control;
    state.wheel_remainder = 0;
  }
  state.wheel_remainder += delta;
  const int notches = state.wheel_remainder / wheel_notch;
  state.wheel_remainder -= notches * wheel_notch;
  if (notches) control->step_value(notches);
  return true;
}

void note_pointer_press(WindowState& state, int x, int y) {
  hide_focus_mark(state);
  if (Component* control = find_control_at(state, x, y)) focus_on(state, control);
}
