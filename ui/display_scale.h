// The DLL's windows on displays of more than 96 pixels an inch. The window
// thread is the plug-in's own, so it can declare its own awareness without
// touching the host's threads or windows; where the system offers no
// per-thread awareness the system scales the windows as before.
#pragma once
#include <windows.h>

// Per-monitor awareness (v2, else v1) for the calling thread, before it makes
// a window; nothing where the system has neither or refuses both.
void declare_thread_dpi_awareness();
// The integer scale a window is shown at: 1 unless its thread is aware.
int scale_of_window(HWND window);
