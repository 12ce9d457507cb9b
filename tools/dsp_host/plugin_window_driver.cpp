#include "tools/dsp_host/plugin_window_driver.h"

#include "tools/dsp_host/misaligned_call.h"

namespace {

struct Search {
  HWND parent;
  PluginWindows found;
};

BOOL CALLBACK inspect_window(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (GetWindow(window, GW_OWNER) != search->parent) return TRUE;
  RECT r;
  if (!GetWindowRect(window, &r)) return TRUE;
  const LONG width = r.right - r.left;
  const LONG height = r.bottom - r.top;
  if (width == main_window_width && height == main_window_height) search->found.main = window;
  if (width == about_window_width && height == about_window_height) search->found.about = window;
  return TRUE;
}

void __cdecl dispatch_all_waiting() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The plug-in's window procedures run here: on a stack like the player's.
void dispatch_waiting() { call_misaligned(dispatch_all_waiting); }

}  // namespace

PluginWindows find_plugin_windows(HWND parent) {
  Search search{parent, {}};
  EnumThreadWindows(GetCurrentThreadId(), inspect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void pointer_message(HWND window, UINT message, int x, int y, WPARAM keys) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  // The pointer moves asynchronously on some systems; a control that reads it
  // during a drag must find it where the message says.
  for (int wait = 0; wait < 50; ++wait) {
    POINT now;
    if (!GetCursorPos(&now) || (now.x == p.x && now.y == p.y)) break;
    Sleep(1);
  }
  dispatch_waiting();
  PostMessageA(window, message, keys, MAKELPARAM(x, y));
  dispatch_waiting();
}

void click(HWND window, int x, int y) {
  pointer_message(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  pointer_message(window, WM_LBUTTONUP, x, y, 0);
}

void set_slider(HWND main, int number, int position) {
  const int y = slider_top[number - 1] + 5;
  // A press within the knob's width of the track's start sends the knob to 0 (the
  // slider's own left column is outside it); a press on the track beyond the knob
  // centres the knob on the pointer.
  click(main, slider_left + 1, y);
  click(main, slider_left + position + knob_width / 2, y);
}
