#include "host/module_lifecycle.h"

#include "host/window_thread.h"
#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "surfaces/png_resource.h"
#include "ui/about_window.h"
#include "ui/accessible_window.h"
#include "ui/display_scale.h"
#include "ui/main_window.h"
#include "ui/settings_writer.h"
#include "ui/window_settings.h"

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

// The parent is gone between init's look at it and the creation, or the host
// gave none that is a window: the windows are made without one.
HWND create_dialog(int template_id, HWND& parent, DLGPROC procedure) {
  HWND made = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(template_id), parent, procedure, 0);
  if (!made && parent && !IsWindow(parent)) {
    parent = nullptr;
    made = CreateDialogParamW(module_instance, MAKEINTRESOURCEW(template_id), nullptr, procedure, 0);
  }
  return made;
}

// Both must be ready before the main window exists: its creation loads the
// skin from our resources and reads the slider settings.
void prepare(HINSTANCE instance, const SettingsLocation& settings) {
  module_instance = instance;
  use_settings_location(settings);
}

// Both windows are created, and so receive their messages, on the window thread.
HWND open_windows(HWND parent) {
  declare_thread_dpi_awareness();
  main_window = create_dialog(IDD_MAIN_WINDOW, parent, main_window_proc);
  if (!main_window) return nullptr;
  about_window = create_dialog(IDD_ABOUT_WINDOW, parent, about_window_proc);
  const int x = read_setting("x", 0);
  const int y = read_setting("y", 0);
  place_main_window(x, y);
  if (read_setting("gui", 1) != 0) ShowWindow(main_window, SW_SHOW);
  // Every read done: from here on the saves are the writer's.
  start_settings_writer(main_window);
  return main_window;
}

void close_windows() {
  // The about window goes first; the main window's destruction hands the last save over.
  DestroyWindow(about_window);
  DestroyWindow(main_window);
}

void without_windows() {
  int percent[slider_count];
  apply_stored_settings(percent);
}

void post_show(HWND main, bool configure) {
  PostMessageW(main, show_window_request, configure ? show_and_store_gui : show_if_stored, 0);
}

const WindowThreadWork work = {prepare,   open_windows, close_windows, last_save_done, without_windows,
                               post_show, unload_accessibility_libraries};
}  // namespace

int __cdecl init_module(DspModule* module) {
  HWND parent = module->parent_window;
  if (parent && !IsWindow(parent)) parent = nullptr;
  // Where the settings live is found before any lock: it asks the loader and the disk.
  SettingsLocation settings;
  locate_settings(module->instance, settings);
  // A second init while the windows live has them shown as stored instead of making more.
  start_window_thread(module->instance, settings, parent, work);
  return 0;
}

void __cdecl configure_module(DspModule*) { ask_window_thread_to_show(work); }

void __cdecl quit_module(DspModule*) { stop_window_thread(); }
