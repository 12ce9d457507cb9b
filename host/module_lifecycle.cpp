#include "host/module_lifecycle.h"

#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "surfaces/png_resource.h"
#include "ui/about_window.h"
#include "ui/main_window.h"

namespace {
// True from init to quit: outside that span the window handles are stale or
// absent, and the calls that use them do nothing.
bool windows_live = false;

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
}  // namespace

int __cdecl init_module(DspModule* module) {
  // Both must be ready before the main window exists: its creation loads the
  // skin from our resources and reads the slider settings.
  module_instance = module->instance;
  build_settings_path(module_instance);

  main_window = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(IDD_MAIN_WINDOW),
                                   module->parent_window, main_window_proc, 0);
  about_window = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(IDD_ABOUT_WINDOW),
                                    module->parent_window, about_window_proc, 0);
  windows_live = true;

  const int x = read_setting("x", 0);
  const int y = read_setting("y", 0);
  place_main_window(x, y);
  if (read_setting("gui", 1) != 0) ShowWindow(main_window, SW_SHOW);
  return 0;
}

void __cdecl configure_module(DspModule*) {
  if (!windows_live) return;
  ShowWindow(main_window, SW_SHOW);
  write_setting("gui", 1);
}

void __cdecl quit_module(DspModule*) {
  if (!windows_live) return;
  windows_live = false;
  // The about window goes first; the main window's destruction saves the settings.
  DestroyWindow(about_window);
  DestroyWindow(main_window);
}
