// What the window model asks of the DLL's window: Windows' capture, cursor,
// window placement, the processor's parameters and the settings file, the
// about window, the browser and the screen readers' events.
#include <windows.h>

#include "dsp/tone_parameters.h"
#include "ui/about_window.h"
#include "ui/button.h"
#include "ui/main_window.h"
#include "ui/reading_order.h"
#include "ui/web_page.h"
#include "ui/window_scale.h"
#include "ui/window_settings.h"
#include "ui/window_shell.h"

void shell_invalidate(WindowState&) { InvalidateRect(main_window, nullptr, TRUE); }

void shell_capture_pointer(WindowState&) { SetCapture(main_window); }
void shell_release_pointer(WindowState&) { ReleaseCapture(); }

int shell_pointer_x(WindowState&) {
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(main_window, &cursor);
  return to_skin_pixel(cursor.x, main_window_view.scale);
}

void shell_begin_window_drag(WindowState&) { SetCapture(main_window); }

// The window keeps the pointer where the press caught it, to the screen pixel.
void shell_drag_window(WindowState&) {
  POINT cursor;
  GetCursorPos(&cursor);
  SetWindowPos(main_window, HWND_TOP, cursor.x - main_window_press.x, cursor.y - main_window_press.y, 0, 0,
               SWP_NOSIZE | SWP_NOOWNERZORDER);
  note_settings_changed();
}

void shell_end_window_drag(WindowState&) { ReleaseCapture(); }

void shell_slider_moved(WindowState&, int parameter, int percent) {
  set_tone_parameter(parameter, percent);
  note_settings_changed();
}

// The toggle shows the processor's own flag. A stored flag may be any integer;
// a click leaves 1 or 0.
bool shell_switch_on(WindowState&) {
  return tone_parameters.vbass_enable.load(std::memory_order_relaxed) != 0;
}

void shell_set_switch(WindowState&, bool on) {
  tone_parameters.vbass_enable.store(on ? 1 : 0, std::memory_order_relaxed);
  note_settings_changed();
}

void shell_close_window(WindowState&) { SendMessageW(main_window, WM_CLOSE, 0, 0); }

// The panel takes the mouse, so the next press anywhere hides it.
void shell_show_about(WindowState&) {
  ShowWindow(about_window, SW_SHOW);
  SetCapture(about_window);
}

void shell_open_donation_page(WindowState&) { open_web_page(donation_address); }

void shell_control_event(WindowState& state, ControlEvent event, Component* control) {
  static const DWORD win_events[] = {EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_STATECHANGE};
  const int child = child_id_of(state, control);
  if (child && main_window)
    NotifyWinEvent(win_events[static_cast<int>(event)], main_window, OBJID_CLIENT, child);
}
