// What the benchmarks that run the plug-in under Wine share: a clock, the
// host's message delivery (the plug-in's window is owned by the host's, and
// its thread sends the host's thread messages) and a way to find the window.
#pragma once
#include <windows.h>

#include "ui/window_layout.h"

inline double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Delivers the messages waiting for this thread.
inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Delivers this thread's messages for ms.
inline void pump_for(double ms) {
  const double end = now_ms() + ms;
  for (double left = ms; left > 0; left = end - now_ms()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
    pump();
  }
}

// For EnumWindows: the plug-in's main window, of this process (the plug-in's
// own thread makes it), visible, with the skin's client area.
inline BOOL CALLBACK find_main(HWND window, LPARAM found) {
  RECT client;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && GetClientRect(window, &client) &&
      client.right == main_window_width && client.bottom == main_window_height) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}
