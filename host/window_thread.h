// The plug-in's own window thread: it creates both windows, delivers their
// messages and destroys them, whichever host threads call init and quit.
#pragma once
#include <windows.h>

// Starts the thread, which runs open_windows(parent); returns once the windows
// exist (or after a long bound, with the thread still going). Any thread left
// from an earlier quit that outlived its wait is waited for first.
void start_window_thread(HWND parent, void (*open_windows)(HWND parent), void (*close_windows)());
// True from the windows' creation until stop_window_thread.
bool window_thread_running();
// Asks the thread to run close_windows and end, and waits for it (bounded).
void stop_window_thread();
