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

// Posted by other threads to have the window shown by its own thread: as the
// settings say (a second init), or shown and "gui" stored (configure), so the
// store lands before any save of a later quit.
constexpr UINT show_window_request = WM_APP + 1;
constexpr WPARAM show_as_stored = 0;
constexpr WPARAM show_and_store_gui = 1;

INT_PTR CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
