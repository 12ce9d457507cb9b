// The two windows described to screen readers. The main window's client area is
// an accessible object with one child per control; the about panel's carries
// the text its image shows. Both live on the windows' thread, in its
// single-threaded apartment, so every call a reader makes arrives there, one at
// a time, whatever thread or process it comes from.
#pragma once
#include <windows.h>

// Posted to the main window by a reader's default action, which returns at
// once; the action is done when the message arrives. wParam: the child number.
constexpr UINT default_action_request = WM_APP + 16;

// The window (main or about) is made: readers may ask for it from now on.
void open_to_readers(HWND window);
// The window is going: its object is cut off and no request is answered any more.
void close_to_readers(HWND window);
// The answer to WM_GETOBJECT: an LRESULT for the window's client object, or 0
// (the system then answers on its own).
LRESULT answer_accessibility_request(HWND window, WPARAM wparam, LPARAM lparam);
// The same as a dialog procedure answers: TRUE with that LRESULT as the
// message's result, or FALSE for the system's own answer.
INT_PTR answer_accessibility_request_in_dialog(HWND window, WPARAM wparam, LPARAM lparam);
// Does the default action a reader asked for, on the window's thread.
void do_default_action(WPARAM child_id);
// The main window is going: both windows closed to readers. Called by the
// window's destruction, on its thread.
void release_accessibility();
// Unloads what the first request loaded (COM on this thread, the libraries),
// on the window's thread once its windows are gone: unloading needs the loader
// lock, which a host stopping the plug-in from a DllMain holds while it waits.
void unload_accessibility_libraries();
