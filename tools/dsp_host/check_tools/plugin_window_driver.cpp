#include "tools/dsp_host/check_tools/plugin_window_driver.h"

#include <algorithm>

#include "tools/dsp_host/instruments/misaligned_call.h"

namespace {

struct Search {
  HWND parent;
  PluginWindows found;
  int main_count = 0;
};

void keep(HWND& slot, HWND window, HWND owner, HWND parent) {
  if (!slot || owner == parent) slot = window;
}

BOOL CALLBACK inspect_window(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  RECT r;
  if (!GetWindowRect(window, &r)) return TRUE;
  const LONG width = r.right - r.left;
  const LONG height = r.bottom - r.top;
  const HWND owner = GetWindow(window, GW_OWNER);
  if (width == main_window_width && height == main_window_height) {
    ++search->main_count;
    keep(search->found.main, window, owner, search->parent);
  }
  if (width == about_window_width && height == about_window_height)
    keep(search->found.about, window, owner, search->parent);
  return TRUE;
}

void __cdecl dispatch_all_waiting() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

// The plug-in's window procedures run here: on a stack like the player's.
void dispatch_waiting() { call_misaligned(dispatch_all_waiting); }

PluginWindows find_plugin_windows(HWND parent) {
  Search search{parent, {}};
  EnumWindows(inspect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int count_main_windows() {
  Search search{nullptr, {}};
  EnumWindows(inspect_window, reinterpret_cast<LPARAM>(&search));
  return search.main_count;
}

namespace {

bool pointer_at(POINT place) {
  POINT now;
  return !GetCursorPos(&now) || (now.x == place.x && now.y == place.y);
}

// Puts the real pointer at the screen point and waits until it is there, or at the
// screen's edge where the point lies beyond it: the pointer moves asynchronously on
// some systems, late on a busy machine. Returns where it comes to rest.
POINT put_pointer(POINT p) {
  SetCursorPos(p.x, p.y);
  const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const LONG right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1;
  const LONG bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1;
  const POINT arrival = {std::clamp(p.x, left, right), std::clamp(p.y, top, bottom)};
  for (const DWORD start = GetTickCount();
       !pointer_at(arrival) && GetTickCount() - start < pointer_arrival_ms;)
    Sleep(1);
  return arrival;
}

// Sent to a window of another thread, which must answer in time; posted to one of
// this thread and dispatched here.
bool deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, pointer_answer_ms, &result) != 0;
  }
  dispatch_waiting();
  PostMessageA(window, message, wparam, lparam);
  dispatch_waiting();
  return true;
}

constexpr int move_attempts = 3;

}  // namespace

bool pointer_message(HWND window, UINT message, int x, int y, WPARAM keys) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  // A window's thread may first take in pointer events older than the pointer's new
  // place (Wine, on a window just shown), which put the pointer back where it was, and
  // a control that reads the pointer during a drag then sees the old place. A move is
  // made again until the pointer stays: it sets positions only, so a repeat is harmless.
  for (int attempt = 1;; ++attempt) {
    const POINT arrival = put_pointer(p);
    if (!deliver(window, message, keys, MAKELPARAM(x, y))) return false;
    if (message != WM_MOUSEMOVE || attempt == move_attempts || pointer_at(arrival)) return true;
  }
}

bool key_press(HWND window, WPARAM key) { return deliver(window, WM_KEYDOWN, key, 1); }

bool click(HWND window, int x, int y) {
  return pointer_message(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON) &&
         pointer_message(window, WM_LBUTTONUP, x, y, 0);
}

bool drag(HWND window, POINT from, POINT to, int steps) {
  bool answered = pointer_message(window, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
  for (int i = 1; answered && i <= steps; ++i) {
    const int x = from.x + (to.x - from.x) * i / steps;
    const int y = from.y + (to.y - from.y) * i / steps;
    answered = pointer_message(window, WM_MOUSEMOVE, x, y, MK_LBUTTON);
  }
  // Released where the pointer is: a window that followed it has moved under it.
  POINT now = to;
  if (GetCursorPos(&now)) ScreenToClient(window, &now);
  return answered && pointer_message(window, WM_LBUTTONUP, now.x, now.y, 0);
}

bool drag_window(HWND main, int dx, int dy) {
  // A spot of the background between the sliders and the toggle.
  const POINT press = {120, 190};
  return drag(main, press, {press.x + dx, press.y + dy}, 1);
}

bool drag_slider(HWND main, int number) {
  const int y = slider_top[number - 1] + 5;
  const int x = slider_left + 30;
  return drag(main, {x, y}, {x + 36, y}, 3);
}

bool set_slider(HWND main, int number, int position) {
  const int y = slider_top[number - 1] + 5;
  // A press within the knob's width of the track's start sends the knob to 0 (the
  // slider's own left column is outside it); a press on the track beyond the knob
  // centres the knob on the pointer.
  return click(main, slider_left + 1, y) && click(main, slider_left + position + knob_width / 2, y);
}

bool turn_wheel(HWND main, int number, int delta) {
  POINT at = {slider_left + 60, slider_top[number - 1] + 5};
  ClientToScreen(main, &at);
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(main, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y), SMTO_NORMAL,
                             pointer_answer_ms, &result) != 0;
}

bool press_close(HWND main) { return click(main, close_box.left + 2, close_box.top + 2); }

bool open_and_close_about(HWND parent, HWND main) {
  if (!click(main, about_box.left + 2, about_box.top + 2)) return false;
  dispatch_waiting();
  const PluginWindows windows = find_plugin_windows(parent);
  const bool answered = !windows.about || click(windows.about, 70, 80);
  dispatch_waiting();
  return answered;
}
