// The window's controls in reading order (top to bottom, then left to right),
// as the keyboard's Tab and screen readers go through them, numbered from 1.
#pragma once
#include "ui/component.h"
#include "ui/window_state.h"

// More than the window's eleven controls.
constexpr int max_controls = 16;

// Returns how many were written, at most capacity.
int controls_in_reading_order(WindowState& state, Component** out, int capacity);
// The number of control (1..), or 0 when it is not the window's.
int child_id_of(WindowState& state, Component* control);
// The control of a number, or none.
Component* control_of_child(WindowState& state, int child_id);
