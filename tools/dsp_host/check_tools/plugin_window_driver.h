// Finds a loaded plug-in's two windows and works them with real pointer and key
// messages, the way a user's mouse and keyboard would: every pointer and key
// action of the validator goes through here. A window of this thread gets its messages posted and dispatched
// here; a window of another thread gets them sent, and must answer within
// pointer_answer_ms. Each action returns false when the window did not answer.
#pragma once
#include <windows.h>

#include "ui/window_layout.h"

struct PluginWindows {
  HWND main = nullptr;
  HWND about = nullptr;
};

constexpr DWORD pointer_answer_ms = 10000;
// The real pointer reaches where it was put by then, however busy the machine.
constexpr DWORD pointer_arrival_ms = 2000;

// The plug-in's windows in this process, on whichever thread they live, told apart
// by their size; one owned by parent is preferred when several match.
PluginWindows find_plugin_windows(HWND parent);
// How many windows of this process have the main window's size.
int count_main_windows();

// Moves the real pointer over the client point and delivers the message there.
bool pointer_message(HWND window, UINT message, int x, int y, WPARAM keys);
// Delivers a key press (WM_KEYDOWN) to the window, as the keyboard would to the
// window that has the focus.
bool key_press(HWND window, WPARAM key);
// Press and release at one client point.
bool click(HWND window, int x, int y);
// Press at one client point, move there in steps, release.
bool drag(HWND window, POINT from, POINT to, int steps);

// The controls stand where ui/window_layout.h puts them. The donate button
// opens a browser: it is never pressed here.

// Presses on the background and moves the window by (dx, dy).
bool drag_window(HWND main, int dx, int dy);
// Presses on slider number (1..7) near its start and drags its knob along the track.
bool drag_slider(HWND main, int number);
// Puts slider number (1..7) at the given position (9..105) with two clicks on its track.
bool set_slider(HWND main, int number, int position);
// Turns the wheel by delta over slider number (1..7), as the pointer would there.
bool turn_wheel(HWND main, int number, int delta);
// The close button: the window hides.
bool press_close(HWND main);
// The about button, then a press on the panel, which hides it again.
bool open_and_close_about(HWND parent, HWND main);
// Dispatches what is waiting on this thread.
void dispatch_waiting();
