#include "host/module_lifecycle.h"

#include "host/window_thread.h"
#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "surfaces/png_resource.h"
#include "ui/about_window.h"
#include "ui/main_window.h"

namespace {
// Moves the main window to the stored position. A position on no monitor at
// all (a screen unplugged since, or a minimised window's -32000) would leave
// the window unreachable: it goes onto the nearest monitor's work area instead.
void place_main_window(int x, int y) {
  RECT rect;
  if (GetWindowRect(main_window, &rect)) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    const RECT wanted = {x, y, static_cast<LONG>(x + static_cast<long long>(width)),
                         static_cast<LONG>(y + static_cast<long long>(height))};
    if (!MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL)) {
      MONITORINFO monitor = {};
      monitor.cbSize = sizeof monitor;
      if (GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        x = x > work.right - width ? work.right - width : x;
        x = x < work.left ? work.left : x;
        y = y > work.bottom - height ? work.bottom - height : y;
        y = y < work.top ? work.top : y;
      }
    }
  }
  SetWindowPos(main_window, nullptr, x, y, 0, 0, SWP_NOSIZE);
}

// Runs on the window thread: both windows are created, and so receive their
// messages, there.
void open_windows(HWND parent) {
  main_window = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), parent,
                                   main_window_proc, 0);
  about_window = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(IDD_ABOUT_WINDOW), parent,
                                    about_window_proc, 0);
  const int x = read_setting("x", 0);
  const int y = read_setting("y", 0);
  place_main_window(x, y);
  if (read_setting("gui", 1) != 0) ShowWindow(main_window, SW_SHOW);
}

void close_windows() {
  // The about window goes first; the main window's destruction saves the settings.
  DestroyWindow(about_window);
  DestroyWindow(main_window);
}
}  // namespace

int __cdecl init_module(DspModule* module) {
  // A second init while the windows live shows them as stored instead of making more.
  if (window_thread_running()) {
    if (read_setting("gui", 1) != 0) ShowWindow(main_window, SW_SHOW);
    return 0;
  }
  // Both must be ready before the main window exists: its creation loads the
  // skin from our resources and reads the slider settings.
  module_instance = module->instance;
  build_settings_path(module_instance);
  start_window_thread(module->parent_window, open_windows, close_windows);
  return 0;
}

void __cdecl configure_module(DspModule*) {
  if (!window_thread_running()) return;
  // From another thread this waits for ours to show the window, delivering
  // what is sent to the caller meanwhile.
  ShowWindow(main_window, SW_SHOW);
  write_setting("gui", 1);
}

void __cdecl quit_module(DspModule*) { stop_window_thread(); }
