#include "ui/keyboard_input.h"

#include "ui/keyboard_focus.h"
#include "ui/main_window.h"
#include "ui/mouse_router.h"
#include "ui/slider.h"

namespace {
constexpr int page_step = 10;

// Wheel turns smaller than a notch add up, for the slider they were made over.
Component* wheel_control = nullptr;
int wheel_remainder = 0;

void step_focused(int percent_delta) {
  if (focused_control) focused_control->step_value(percent_delta);
}
}  // namespace

bool handle_key_down(WPARAM key, LPARAM flags) {
  // Held, a key repeats; a press acts once, a move goes on.
  const bool repeated = (flags & (1 << 30)) != 0;
  switch (key) {
    case VK_ESCAPE:
      // As the close box: hidden, and gui 0 stored.
      SendMessageW(main_window, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB: move_focus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1); break;
    case VK_LEFT:
    case VK_DOWN: step_focused(-1); break;
    case VK_RIGHT:
    case VK_UP: step_focused(1); break;
    case VK_NEXT: step_focused(-page_step); break;
    case VK_PRIOR: step_focused(page_step); break;
    case VK_HOME: step_focused(-100); break;
    case VK_END: step_focused(100); break;
    case VK_SPACE:
    case VK_RETURN:
      if (focused_control && !repeated) focused_control->activate();
      break;
    default: return false;
  }
  // The keyboard is in use: the focus shows from now on. (A button's action may
  // have hidden or destroyed nothing of ours: the window only hides.)
  show_focus_mark();
  return true;
}

bool handle_wheel(int delta, POINT screen_point) {
  // A drag in progress owns the pointer.
  if (capture_slider || dragging_window || !main_window) return false;
  ScreenToClient(main_window, &screen_point);
  Component* control = find_control_at(screen_point.x, screen_point.y);
  if (!control || control->facts().role != ControlRole::slider) {
    wheel_control = nullptr;
    wheel_remainder = 0;
    return false;
  }
  if (control != wheel_control) {
    wheel_control = control;
    wheel_remainder = 0;
  }
  wheel_remainder += delta;
  const int notches = wheel_remainder / WHEEL_DELTA;
  wheel_remainder -= notches * WHEEL_DELTA;
  if (notches) control->step_value(notches);
  return true;
}

void note_pointer_press(int x, int y) {
  hide_focus_mark();
  if (Component* control = find_control_at(x, y)) focus_on(control);
}

void forget_keyboard_input() {
  forget_focus();
  wheel_control = nullptr;
  wheel_remainder = 0;
}
