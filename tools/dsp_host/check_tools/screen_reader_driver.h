// Reads a plug-in's main window as a screen reader does, from this thread:
// AccessibleObjectFromWindow on the client area, then each child. The window
// answers on its own thread; this thread is a client in an apartment of its own.
#pragma once
#include <windows.h>

#include <string>

#include "ui/window_layout.h"

struct ReaderView {
  int children = 0;                // 0 when the window gave no object of its own
  int percent[slider_count] = {};  // the sliders' values, in reading order
  int sliders = 0;
  bool switch_on = false;
  bool switch_found = false;
};

// Whether this process may still read a window of this thread. Each window
// thread that hands a reader an object is an apartment with an RPC endpoint of
// its own, and Wine's RPC server waits on one event per endpoint ever made in
// the process, at most 64 at a time: past that, the next thread's first
// object hangs for good (Windows has no such limit). So a process reads at most
// reader_threads_per_process window threads; a thread already read may always
// be read again.
constexpr int reader_threads_per_process = 48;
bool reader_can_visit(HWND main);

// False when no object could be had at all.
bool read_as_screen_reader(HWND main, ReaderView& view);
// Does the default action of the switch, as a reader would on the user's command.
bool turn_switch_as_screen_reader(HWND main);

// A reader that keeps the window's object while the window goes, as readers
// do: null when none could be had. Released by reader_after_window_gone.
struct IAccessible;
IAccessible* hold_as_screen_reader(HWND main);
// Asks the held object what a reader would once the window is gone, then lets
// it go: empty when every call gives a disconnected object's error, else which
// calls answered otherwise.
std::string ask_after_window_gone(IAccessible* held);
