// The window model: controls, layout, composition into the back buffer,
// pointer, keyboard and wheel routing and the focus mark, over a state it is
// handed. The shells turn their system's messages into these calls.
#pragma once
#include "ui/component.h"
#include "ui/window_state.h"

// Makes the control list with the seven sliders (parameters 1..7), then the
// close, about, EBS and donate buttons, from the images already in the state.
// Without a list there are no controls; a control the list cannot take is dropped.
void create_controls(WindowState& state);
// Places each slider's knob for a stored percentage, by parameter number - 1.
void load_slider_percents(WindowState& state, const int (&percent)[slider_count]);
// Deletes the controls and forgets every pointer and keyboard reference to them.
void release_controls(WindowState& state);

// Background, every control in list order, the focus mark: the whole picture.
void compose_window(WindowState& state);

// Pointer input in client pixels of the 202 x 259 window.
Component* find_control_at(WindowState& state, int x, int y);
void route_mouse_move(WindowState& state, int x, int y, unsigned keys);
void route_mouse_down(WindowState& state, int x, int y);
void route_mouse_up(WindowState& state, int x, int y);

// The keys the window answers.
enum class WindowKey { escape, tab, left, right, up, down, page_up, page_down, home, end, space, enter };
// repeated: the key was already down. True when the key was handled.
bool handle_key_down(WindowState& state, WindowKey key, bool repeated, bool shift);
// A wheel turn of delta (120 a notch) with the pointer at a client point: the
// slider under it moves 1 % a notch. True when the pointer was over a slider.
bool handle_wheel(WindowState& state, int delta, int x, int y);
// A press at a client point: the focus goes to the control pressed, the mark hides.
void note_pointer_press(WindowState& state, int x, int y);

// A value from outside (a host's automation, a preset): the knob moves to
// percent and nothing is written back; a repaint follows when it moved.
void show_slider_percent(WindowState& state, int parameter, int percent);
