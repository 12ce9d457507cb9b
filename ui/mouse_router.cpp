/*
 * Routes pointer messages through file-wide state: the hovered control, and whether a background
 * press is dragging the window. A drag or a capturing slider takes every move and release until
 * its release. Otherwise, moves give enter, move and leave calls to the control under the pointer.
 */
#include "ui/mouse_router.h"

#include <windows.h>

#include "ui/control_list.h"
#include "ui/main_window.h"
#include "ui/window_settings.h"
#include "ui/slider.h"

Component* hover_control = nullptr;
bool dragging_window = false;
int drag_anchor_x = 0;
int drag_anchor_y = 0;

Component* find_control_at(int x, int y) {
  if (!control_list) return nullptr;
  for (int i = 0; i < control_list->count(); ++i) {
    Component* control = control_list->get(i);
    if (control && control->hit_test(x, y)) return control;
  }
  return nullptr;
}

void route_mouse_move(int x, int y, unsigned keys) {
  if (dragging_window) {
    // The window follows the pointer at the distance of the press.
    POINT cursor;
    GetCursorPos(&cursor);
    // Example: a press at client (40, 12), with the cursor at screen (540, 312), puts the window's
    // top-left at (500, 300).
    SetWindowPos(main_window, HWND_TOP, cursor.x - drag_anchor_x, cursor.y - drag_anchor_y, 0, 0,
                 SWP_NOSIZE | SWP_NOOWNERZORDER);
    note_settings_changed();
    return;
  }
  if (capture_slider) {
    capture_slider->mouse_move(x, y, keys);
    return;
  }
  Component* control = find_control_at(x, y);
  if (control && control == hover_control) {
    control->mouse_move(x, y, keys);
  } else if (control) {
    // Leave reaches the old control before enter reaches the new one, so at most one control is
    // hovered.
    if (hover_control) hover_control->mouse_leave(keys);
    hover_control = control;
    control->mouse_enter(keys);
  } else if (hover_control) {
    hover_control->mouse_leave(keys);
    hover_control = nullptr;
  }
}

void route_mouse_down(int x, int y) {
  if (Component* control = find_control_at(x, y)) {
    control->mouse_down(x, y);
    return;
  }
  // A press on the background drags the frameless window.
  dragging_window = true;
  SetCapture(main_window);
  drag_anchor_x = x;
  drag_anchor_y = y;
}

void route_mouse_up(int x, int y) {
  if (dragging_window) {
    ReleaseCapture();
    dragging_window = false;
    return;
  }
  if (capture_slider) {
    capture_slider->mouse_up(x, y);
    return;
  }
  // The release goes to whatever control is under the pointer, which need not be the one pressed.
  if (Component* control = find_control_at(x, y)) control->mouse_up(x, y);
}
