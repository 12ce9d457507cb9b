// What the window model asks of the system around it. Each shell (the DLL's
// Windows window, the LV2 UI's X11 window, a test's recorder) defines every one
// of these for the states it makes; state.shell is its own context.
#pragma once
#include "ui/window_state.h"

// Marks the whole window for repainting; every visible change goes through here.
void shell_invalidate(WindowState& state);

// A slider grabbed and let go: while grabbed, every pointer movement and the
// release reach the window, wherever the pointer is.
void shell_capture_pointer(WindowState& state);
void shell_release_pointer(WindowState& state);
// The pointer's client x now: a movement message may be stale.
int shell_pointer_x(WindowState& state);

// A press on the background and its movements: the window follows the pointer
// at the distance of the press (drag_anchor_x, drag_anchor_y).
void shell_begin_window_drag(WindowState& state);
void shell_drag_window(WindowState& state);
void shell_end_window_drag(WindowState& state);

// The user moved a slider to percent (0..100) or turned the switch.
void shell_slider_moved(WindowState& state, int parameter, int percent);
void shell_set_switch(WindowState& state, bool on);
// Whether the enhanced bass stage is on, as the toggle shows it.
bool shell_switch_on(WindowState& state);

// The three buttons' actions.
void shell_close_window(WindowState& state);
void shell_show_about(WindowState& state);
void shell_open_donation_page(WindowState& state);

// A control's focus, value or state changed (for screen readers).
enum class ControlEvent { focus, value, state };
void shell_control_event(WindowState& state, ControlEvent event, Component* control);
