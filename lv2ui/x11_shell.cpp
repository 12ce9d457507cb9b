// What the window model asks of an LV2 UI's X window: repaints are gathered
// for the next idle(), port writes go to the host, the pointer stays with the
// window through X's own grab while a button is held.
#include "lv2ui/detached_open.h"
#include "lv2ui/ui_instance.h"
#include "lv2ui/ui_ports.h"
#include "ui/button.h"
#include "ui/window_shell.h"

void shell_invalidate(WindowState& state) { ui_of(state).dirty = true; }

// A held button already keeps every movement and the release with the window
// that took the press (X's implicit grab): nothing to take or give back.
void shell_capture_pointer(WindowState&) {}
void shell_release_pointer(WindowState&) {}

int shell_pointer_x(WindowState& state) { return ui_of(state).pointer_x; }

void shell_begin_window_drag(WindowState&) {}
// Inside a host's window the host places the UI; only a window of its own
// follows the pointer.
void shell_drag_window(WindowState& state) {
  UiInstance& ui = ui_of(state);
  if (!ui.view.top_level) return;
  XMoveWindow(ui.view.display, ui.view.window, ui.pointer_root_x - state.drag_anchor_x * ui.view.scale,
              ui.pointer_root_y - state.drag_anchor_y * ui.view.scale);
}
void shell_end_window_drag(WindowState&) {}

void shell_slider_moved(WindowState& state, int parameter, int percent) {
  write_slider(ui_of(state), parameter, percent);
}
void shell_set_switch(WindowState& state, bool on) { write_switch(ui_of(state), on); }
bool shell_switch_on(WindowState& state) { return ui_of(state).switch_on; }

// The host learns it from idle(); a window of our own also goes out of sight.
void shell_close_window(WindowState& state) {
  UiInstance& ui = ui_of(state);
  ui.closed = true;
  if (ui.view.top_level && ui.mapped) {
    XUnmapWindow(ui.view.display, ui.view.window);
    ui.mapped = false;
  }
}

void shell_show_about(WindowState& state) {
  UiInstance& ui = ui_of(state);
  ui.about_shown = true;
  ui.dirty = true;
}

void shell_open_donation_page(WindowState&) { open_detached("xdg-open", donation_address); }

// No screen reader listens to this window.
void shell_control_event(WindowState&, ControlEvent, Component*) {}
