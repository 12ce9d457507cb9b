// Routes the main window's pointer messages to the control under the pointer,
// to a slider that holds the mouse, or to dragging the window itself.
#pragma once
#include "ui/component.h"

extern Component* hover_control;
extern bool dragging_window;
extern int drag_anchor_x;  // client point of the press that started the drag
extern int drag_anchor_y;

// The first control in list order whose hit test is true, or none.
Component* find_control_at(int x, int y);
void route_mouse_move(int x, int y, unsigned keys);
void route_mouse_down(int x, int y);
void route_mouse_up(int x, int y);
