// Which control the keyboard works, and the dotted mark around it. As in the
// system's own dialogs the mark is hidden until the keyboard is used in the
// window and hidden again by a mouse press, so a mouse-only session paints as
// if there were no keyboard at all.
#pragma once
#include "ui/component.h"

extern Component* focused_control;  // none until Tab or a press on a control
extern bool focus_mark_shown;

// Tab (+1) and Shift+Tab (-1) in reading order, wrapping; from no control,
// the first or the last.
void move_focus(int direction);
// Gives control the focus, telling screen readers when it moves.
void focus_on(Component* control);
// Gives control the focus without telling readers yet: the window is about to
// take the keyboard, and its focus message announces the control.
void move_focus_mark(Component* control);
// Tells readers which control has the focus: the window has just taken the
// keyboard (come back to, or activated), and a reader would otherwise speak
// the window alone.
void announce_focus();
void show_focus_mark();
void hide_focus_mark();
// A one-pixel dotted frame just outside the focused control, when shown.
void draw_focus_mark(LICE_IBitmap* target);
// The window is going: nothing may reach its controls any more.
void forget_focus();
