// The skinned main window: background, seven sliders, the EBS toggle and
// three small buttons, composed in an off-screen surface on every paint.
#pragma once
#include <windows.h>

#include "surfaces/lice_sys_bitmap.h"
#include "ui/control_list.h"
#include "ui/slider.h"
#include "ui/window_layout.h"

// Set by the window's creation; the handle outlives the window, and the
// plug-in's lifecycle tells whether it is live.
extern HWND main_window;
// Made by the window's creation, released and cleared by its destruction.
extern LICE_SysBitmap* back_buffer;
extern ControlList* control_list;
// Each slider by parameter number - 1; the settings writer reads positions through them.
extern Slider* sliders[slider_count];

// The window's name, for screen readers and the task switcher: the module's
// name as the player lists it. No caption shows it.
extern const wchar_t main_window_title[];

// Sent by other threads to have the window shown by its own thread, which
// answers while their wait stays bounded.
constexpr UINT show_window_request = WM_APP + 1;

INT_PTR CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The stored slider percentages and EBS switch set on the processor, as the
// window's creation does: where no window can be made, the sound is still the
// user's. The percentages read, by parameter number - 1.
void apply_stored_settings(int (&percent)[slider_count]);
