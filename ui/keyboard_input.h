// The main window's keys and wheel. Every change goes through the controls'
// own paths, so the keyboard and the wheel write the same parameters, store
// the same values and repaint as the pointer does.
#pragma once
#include <windows.h>

// Tab, Shift+Tab, the arrows (1 %), Page Up/Down (10 %), Home/End, Space,
// Enter and Escape, with the key message's flags (bit 30: the key was already
// down, a repeat). True when the key was one of these.
bool handle_key_down(WPARAM key, LPARAM flags);
// A wheel turn of delta (120 a notch, less from a precise touchpad) with the
// pointer at a screen point: the slider under it moves 1 % a notch. True when
// the pointer was over a slider.
bool handle_wheel(int delta, POINT screen_point);
// A mouse press at a client point: the focus goes to the control pressed and
// the focus mark hides.
void note_pointer_press(int x, int y);
// The window is going: no focus, no wheel turn kept for a control.
void forget_keyboard_input();
