// Which control the keyboard works, and the dotted mark around it. As in the
// system's own dialogs the mark is hidden until the keyboard is used in the
// window and hidden again by a mouse press, so a mouse-only session paints as
// if there were no keyboard at all.
#pragma once
#include "ui/component.h"
#include "ui/window_state.h"

// Tab (+1) and Shift+Tab (-1) in reading order, wrapping; from no control,
// the first or the last.
void move_focus(WindowState& state, int direction);
// Gives control the focus, telling screen readers when it moves.
void focus_on(WindowState& state, Component* control);
// Gives control the focus without telling readers yet: the window is about to
// take the keyboard, and its focus message announces the control.
void move_focus_mark(WindowState& state, Component* control);
// Tells readers which control has the focus: the window has just taken the
// keyboard (come back to, or activated), and a reader would otherwise speak
// the window alone.
void announce_focus(WindowState& state);
void show_focus_mark(WindowState& state);
void hide_focus_mark(WindowState& state);
// A one-pixel dotted frame just outside the focused control, when shown.
void draw_focus_mark(WindowState& state, LICE_IBitmap* target);
