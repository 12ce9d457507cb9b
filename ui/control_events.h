// Tells screen readers that a control changed: its focus, value or state. The
// controls are the children of the main window's client area, numbered from 1
// in reading order.
#pragma once
#include <windows.h>

#include "ui/component.h"

// More than the window's eleven controls.
constexpr int max_controls = 16;

// The window's controls in reading order (top to bottom, then left to right);
// returns how many were written, at most capacity.
int controls_in_reading_order(Component** out, int capacity);
// The child number of control (1..), or 0 when it is not the window's.
LONG child_id_of(Component* control);
// The control of a child number, or none.
Component* control_of_child(LONG child_id);

// Raises event (EVENT_OBJECT_FOCUS, _VALUECHANGE, _STATECHANGE) for control.
void notify_control_event(DWORD event, Component* control);
