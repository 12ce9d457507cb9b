// The main window described to screen readers: its client area is an
// accessible object with one child per control. The system's accessibility
// library and COM are loaded on the first request only, so a host and a user
// that never ask pay nothing, and the window's destruction gives all of it back.
#pragma once
#include <windows.h>

// The answer to WM_GETOBJECT: an LRESULT for the client area's object, or 0
// (the system then answers for the window itself).
LRESULT answer_accessibility_request(HWND window, WPARAM wparam, LPARAM lparam);
// Cuts every screen reader off the window's object. Called by the window's
// destruction, on the window's thread.
void release_accessibility();
// Unloads what the first request loaded (COM on this thread, the libraries),
// on the window's thread once its windows are gone: unloading needs the loader
// lock, which a host stopping the plug-in from a DllMain holds while it waits.
void unload_accessibility_libraries();
