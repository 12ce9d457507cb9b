// Finds a loaded plug-in's two windows and works them with real pointer messages,
// the way a user's mouse would, on the window thread.
#pragma once
#include <windows.h>

#include "ui/window_layout.h"

struct PluginWindows {
  HWND main = nullptr;   // owned by the host's parent window
  HWND about = nullptr;  // likewise
};

// The windows of this thread that the plug-in created under parent.
PluginWindows find_plugin_windows(HWND parent);

// Moves the real pointer over the client point and posts the message there, then
// dispatches what is waiting, so the window sees it as it would a user's.
void pointer_message(HWND window, UINT message, int x, int y, WPARAM keys);
// Press and release at one client point.
void click(HWND window, int x, int y);

// The controls stand where ui/window_layout.h puts them. The donate button
// opens a browser: it is never pressed here.

// Puts slider number (1..7) at the given position (9..105) with two clicks on its track.
void set_slider(HWND main, int number, int position);
