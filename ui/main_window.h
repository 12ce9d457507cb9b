// The DLL's skinned main window: the one window model's state behind a Windows
// dialog, composed in an off-screen surface on every paint.
#pragma once
#include <windows.h>

#include "surfaces/lice_sys_bitmap.h"
#include "ui/scaled_view.h"
#include "ui/window_state.h"

// Set by the window's creation; the handle outlives the window, and the
// plug-in's lifecycle tells whether it is live.
extern HWND main_window;
// The module's one window state: skin, controls, pointer and keyboard.
extern WindowState main_window_state;
// Made by the window's creation, released and cleared by its destruction; the
// state composes into it.
extern LICE_SysBitmap* back_buffer;

// The display scale the window is shown at: each skin pixel a square of
// main_window_view.scale screen pixels (1 unless the display needs more).
extern ScaledView main_window_view;
// The client point of the last left-button press, in window pixels.
extern POINT main_window_press;

// The window's name, for screen readers and the task switcher: the module's
// name as the player lists it. No caption shows it.
extern const wchar_t main_window_title[];

// Posted by other threads to have the window shown by its own thread: as the
// settings say (a second init), or shown and "gui" stored (configure), so the
// store lands before any save of a later quit; or shown (the settings writer
// read "gui" for a second init).
constexpr UINT show_window_request = WM_APP + 1;
constexpr WPARAM show_if_stored = 0;
constexpr WPARAM show_and_store_gui = 1;
constexpr WPARAM show_now = 2;

INT_PTR CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
