// Finds a loaded plug-in's two windows and works them with real pointer messages,
// the way a user's mouse would, on the window thread.
#pragma once
#include <windows.h>

struct PluginWindows {
  HWND main = nullptr;   // 202 x 259, owned by the host's parent window
  HWND about = nullptr;  // 147 x 171, likewise
};

// The windows of this thread that the plug-in created under parent.
PluginWindows find_plugin_windows(HWND parent);

// Moves the real pointer over the client point and posts the message there, then
// dispatches what is waiting, so the window sees it as it would a user's.
void pointer_message(HWND window, UINT message, int x, int y, WPARAM keys);
// Press and release at one client point.
void click(HWND window, int x, int y);

// Layout of the main window's controls, in client coordinates.
constexpr int slider_left = 62;
constexpr int slider_travel = 112;
constexpr int slider_knob_width = 15;
constexpr int slider_top[7] = {40, 68, 98, 127, 157, 205, 231};
struct ControlBox {
  int left, top, width, height;
};
constexpr ControlBox close_box = {185, 8, 10, 9};
constexpr ControlBox about_box = {7, 8, 14, 9};
constexpr ControlBox donate_box = {23, 8, 10, 9};  // opens a browser: never pressed here
constexpr ControlBox toggle_box = {8, 183, 23, 11};

// Puts slider number (1..7) at the given position (9..105) with two clicks on its track.
void set_slider(HWND main, int number, int position);
