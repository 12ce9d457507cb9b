// The plug-in's own window thread: it creates both windows, delivers their
// messages and destroys them, whichever host threads call init, configure and
// quit, one at a time, at once, or re-entered from a message delivered to the
// caller while it waits for ours.
#pragma once
#include <windows.h>

#include "settings/settings_file.h"

// No wait of a host thread on ours is unbounded: a host that blocks our thread
// (one that waits without delivering what we send it) gets its call back after
// this, and the thread finishes on its own once the host lets it.
constexpr DWORD window_thread_wait_bound_ms = 30000;

// What the thread does, supplied by the lifecycle.
struct WindowThreadWork {
  // On the caller, while no window thread is alive: what the windows will need.
  void (*prepare)(HINSTANCE instance, const SettingsLocation& settings);
  // On the thread: makes the windows, false when there is no main window.
  bool (*open_windows)(HWND parent);
  // On the thread: the main window shown, for a configure that came while it was made.
  void (*show_window)();
  void (*close_windows)();
  // Where no window could be made, on whichever thread found it: the stored
  // settings still reach the sound.
  void (*without_windows)();
};

// What a lifecycle call found.
enum class WindowThreadState { none, opening, open, closing };

// init: starts a thread unless one is opening or open, whose state it returns,
// and waits (bounded) for its windows. A thread still closing after a quit that
// gave up waiting ends, and saves, before the new one opens.
WindowThreadState start_window_thread(HINSTANCE instance, const SettingsLocation& settings, HWND parent,
                                      const WindowThreadWork& work);
// configure: the state found. A thread still opening shows the window once it
// is made; after an init whose windows could not be made, a new thread tries
// again and shows it.
WindowThreadState ask_window_thread_to_show(const WindowThreadWork& work);
// quit: asks the thread to close the windows and end, and waits (bounded).
void stop_window_thread();
