// Pointer messages go to the control under the pointer, to a slider that holds
// the mouse, or to dragging the window itself.
#include "ui/control_list.h"
#include "ui/slider.h"
#include "ui/window_model.h"
#include "ui/window_shell.h"

// List order decides between overlapping controls: the earliest one hit wins.
Component* find_control_at(WindowState& state, int x, int y) {
  ControlList* list = state.control_list;
  if (!list) return nullptr;
  for (int i = 0; i < list->count(); ++i) {
    Component* control = list->get(i);
    if (control && control->hit_test(x, y)) return control;
  }
  return nullptr;
}

void route_mouse_move(WindowState& state, int x, int y, unsigned keys) {
  if (state.dragging_window) {
    shell_drag_window(state);
    return;
  }
  // A slider holding the mouse gets every move, even outside its own rectangle, and hover does not
  // change meanwhile.
  if (state.capture_slider) {
    state.capture_slider->mouse_move(x, y, keys);
    return;
  }
  Component* control = find_control_at(state, x, y);
  Component*& hover = state.hover_control;
  if (control && control == hover) {
    control->mouse_move(x, y, keys);
  } else if (control) {
    // Leave reaches the old control before enter reaches the new one, so at most one control is
    // hovered.
    if (hover) hover->mouse_leave(keys);
    hover = control;
    control->mouse_enter(keys);
  } else if (hover) {
    hover->mouse_leave(keys);
    hover = nullptr;
  }
}

void route_mouse_down(WindowState& state, int x, int y) {
  if (Component* control = find_control_at(state, x, y)) {
    control->mouse_down(x, y);
    return;
  }
  // A press on the background drags the frameless window.
  state.dragging_window = true;
  state.drag_anchor_x = x;
  state.drag_anchor_y = y;
  shell_begin_window_drag(state);
}

void route_mouse_up(WindowState& state, int x, int y) {
  // A drag ends on any release, wherever the pointer is, and that release reaches no control.
  if (state.dragging_window) {
    shell_end_window_drag(state);
    state.dragging_window = false;
    return;
  }
  if (state.capture_slider) {
    state.capture_slider->mouse_up(x, y);
    return;
  }
  // A release over a control that was never pressed still reaches it; each control checks its own
  // press state, as the toggle does with pressed.
  if (Component* control = find_control_at(state, x, y)) control->mouse_up(x, y);
}
