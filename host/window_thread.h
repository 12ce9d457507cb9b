// The plug-in's own window thread: it creates both windows, delivers their
// messages and destroys them, whichever host threads call init, configure and
// quit: one at a time, at once, re-entered from a message delivered to the
// caller while it waits for ours, from a hook running on our thread, from a
// message our thread sent, or from a DllMain with the loader lock held.
#pragma once
#include <windows.h>

#include "settings/settings_file.h"

// No wait on a window thread is unbounded: a host that blocks our thread (one
// that waits without delivering what we send it) gets its call back after
// this, and the thread finishes on its own once the host lets it.
constexpr DWORD window_thread_wait_bound_ms = 30000;

// What the thread does, supplied by the lifecycle. Everything up to and
// including close_windows runs without needing the loader lock, so that a quit
// made with it held (from a DllMain) gets its answer.
struct WindowThreadWork {
  // On the thread, before its windows: what they will need.
  void (*prepare)(HINSTANCE instance, const SettingsLocation& settings);
  // Makes the windows; the main window, or null when it could not be made.
  HWND (*open_windows)(HWND parent);
  // Destroys them; the main window's destruction hands the last save over.
  void (*close_windows)();
  // After close_windows: waits up to limit_ms for that save; true once done.
  bool (*last_save_done)(DWORD limit_ms);
  // Where no window could be made: the stored settings still reach the sound.
  void (*without_windows)();
  // From any thread, never waiting: the main window's thread is asked to show
  // it as the settings say, or (for configure) to show it and store "gui".
  void (*post_show)(HWND main, bool configure);
  // Once closed and saved, and quit answered: what may need the loader lock.
  void (*after_closed)();
};

// What a lifecycle call found.
enum class WindowThreadState { none, opening, open, closing };

// init: starts a thread unless one is opening or open (whose window is then
// shown as stored) and, where it may, waits (bounded) for its windows. A
// thread still closing after a quit that did not wait saves before the new
// one opens.
WindowThreadState start_window_thread(HINSTANCE instance, const SettingsLocation& settings, HWND parent,
                                      const WindowThreadWork& work);
// configure: has the window shown and "gui" stored by its own thread, and
// never waits. After an init whose windows could not be made, a new thread
// tries again.
void ask_window_thread_to_show(const WindowThreadWork& work);
// quit: asks the thread to close the windows and, where it may, waits
// (bounded) until they are closed and the settings saved.
void stop_window_thread();
