/*
 * Gives the host behaviour rows their shared steps. These are timed runs on a host thread, scratch
 * copies loaded with the census reset, waits for the plug-in's window, pointer and key work on it,
 * and verdicts read back from the stored settings and the census. Most verdicts are an empty
 * string when all is well and text otherwise, which BehaviourRow turns into the row's failure.
 * go_on_running keeps the host's thread busy after the unload.
 */
#include "tools/dsp_host/check_tools/condition_wait.h"
#include "tools/dsp_host/checks/behaviour_support.h"

#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "ui/window_layout.h"

// Whole seconds, truncated: 65000 gives "65 s", and 500 gives "0 s".
std::string seconds_text(DWORD limit_ms) { return std::to_string(limit_ms / 1000) + " s"; }

std::string run_on(HostThread& thread, const std::string& what, const std::function<void()>& call,
                   DWORD limit_ms) {
  return thread.run(call, limit_ms) ? std::string()
                                    : what + " did not return within " + seconds_text(limit_ms);
}

// Everything before the last backslash; a path with none comes back whole, since substr(0, npos)
// takes it all.
std::string folder_of(const std::string& dll) { return dll.substr(0, dll.find_last_of('\\')); }

bool load_counted(PluginInstance& plugin, const std::string& dll, std::string& problem) {
  // Reset before the load, so the counts start at zero for this instance.
  reset_census();
  return plugin.load(dll, problem, Census::counted);
}

std::string behaviour_copy(ValidateContext& ctx, const std::string& name, bool shown) {
  const std::string folder = ctx.folder(name);
  // The settings go into the folder before the plug-in is copied beside them.
  write_shown_settings(folder, shown);
  return ctx.copy_plugin(folder, "dsp_tesmar.dll");
}

PluginInstance& row_instance() { return *new PluginInstance; }

HWND wait_for_main_window(HWND parent) {
  HWND main = nullptr;
  // Each poll stores what it found, so the handle returned is the one seen visible.
  const auto shown = [&] {
    main = find_plugin_windows(parent).main;
    return main && IsWindowVisible(main);
  };
  return wait_until(shown, window_limit_ms) ? main : nullptr;
}

std::string work_window(HWND main, int preamp_position, UserWork& work) {
  RECT before{};
  GetWindowRect(main, &before);
  RECT after = before;
  if (!set_slider(main, 5, preamp_position))
    return "the window did not answer a press on a slider within " +
           std::to_string(pointer_answer_ms / 1000) + " s";
  // The press gave the slider the keyboard's focus: Page Up takes it 10 % further.
  if (!key_press(main, VK_PRIOR))
    return "the window did not answer a key within " + std::to_string(pointer_answer_ms / 1000) + " s";
  // Under Wine a window just shown can take in pointer events older than the
  // drag and stay put, as a user's first drag sometimes does not take: the
  // user drags again, once.
  for (int attempt = 0; attempt < 2 && after.left == before.left && after.top == before.top; ++attempt) {
    if (!drag_window(main, 30, 20))
      return "the window did not answer a drag within " + std::to_string(pointer_answer_ms / 1000) + " s";
    GetWindowRect(main, &after);
  }
  if (after.left == before.left && after.top == before.top) return "the window did not follow two drags";
  // Integer percent of the slider's travel, then 10 more capped at 100: a press at half the travel
  // stores 60, and one at 95 % stores 100.
  const int pressed_percent = preamp_position * 100 / slider_travel;
  work.preamp_percent = pressed_percent + 10 > 100 ? 100 : pressed_percent + 10;
  // Only the left and top of this rectangle are compared with the stored x and y.
  work.place = after;
  return std::string();
}

std::string settings_not_saved(const std::string& folder, const UserWork& work) {
  const int preamp = stored_value(folder, "preamp");
  const int x = stored_value(folder, "x"), y = stored_value(folder, "y");
  std::string wrong;
  if (preamp != work.preamp_percent)
    wrong += ", preamp " + std::to_string(preamp) + " (set " + std::to_string(work.preamp_percent) + ")";
  if (x == -999999 || y == -999999) {
    wrong += ", no position stored";
  } else if (x != work.place.left || y != work.place.top) {
    wrong += ", position " + std::to_string(x) + "," + std::to_string(y) + " (moved to " +
             std::to_string(work.place.left) + "," + std::to_string(work.place.top) + ")";
  }
  const std::string other = settings_changed(folder, "preamp gui");
  if (!other.empty()) wrong += ", " + other;
  // Every part starts with ", ", so substr(1) leaves a space: ", preamp 40 (set 60)" becomes "not
  // saved: preamp 40 (set 60)".
  return wrong.empty() ? wrong : "not saved:" + wrong.substr(1);
}

bool stored_soon(const std::string& folder, const char* key, int value) {
  return wait_until([&] { return stored_value(folder, key) == value; }, window_limit_ms);
}

std::string judge_quit(const std::string& dll, const UserWork& work) {
  const long long left = plugin_windows_left();
  const std::string saved = settings_not_saved(folder_of(dll), work);
  // Windows left and unsaved settings are both reported, joined by "; ".
  std::string wrong = left ? std::to_string(left) + " window(s) of the plug-in left after quit" : "";
  if (!saved.empty()) wrong += (wrong.empty() ? "" : "; ") + saved;
  return wrong;
}

std::string judge_nothing_held() {
  const CensusCounts census = settled_census();
  return census_clean(census) ? std::string() : "held after the last quit: " + census_text(census);
}

std::string judge_unloaded(PluginInstance& plugin, const std::string& dll) {
  // Unloaded first; GetModuleHandleA then returns null for the path once nothing maps it.
  plugin.unload();
  // A window thread still ending holds its own reference until its last instruction.
  if (wait_until([&] { return !GetModuleHandleA(dll.c_str()); }, window_limit_ms)) return std::string();
  return "the DLL is still mapped " + seconds_text(window_limit_ms) + " after FreeLibrary";
}

long long plugin_windows_left() { return take_census().kinds[kind_window].live; }
long long plugin_windows_made() { return take_census().kinds[kind_window].created; }

HWND make_host_window() {
  // The predefined STATIC class needs no registration, and without WS_VISIBLE the window stays
  // hidden.
  return CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

void go_on_running(ValidateContext& ctx, const RECT& where, int seconds) {
  // An empty or inverted rectangle falls back to 200 pixels, so the modulo below never divides by
  // zero.
  const int width = where.right - where.left > 0 ? where.right - where.left : 200;
  const int height = where.bottom - where.top > 0 ? where.bottom - where.top : 200;
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  // Compares the signed difference, so the loop still ends when GetTickCount wraps past end.
  for (int i = 0; static_cast<LONG>(end - GetTickCount()) > 0; ++i) {
    // The pointer steps 37 pixels across and 23 down on each pass, wrapping inside the rectangle.
    const int x = where.left + (i * 37) % width, y = where.top + (i * 23) % height;
    SetCursorPos(x, y);
    const PluginWindows left = find_plugin_windows(nullptr);
    for (HWND w : {left.main, left.about}) {
      if (!w) continue;
      InvalidateRect(w, nullptr, FALSE);
      POINT p = {x, y};
      // WM_MOUSEMOVE carries client coordinates, so the screen point is converted for each window.
      ScreenToClient(w, &p);
      PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    dispatch_waiting();
    ctx.report.progress();
    Sleep(20);  // the pace of a user's pointer, not a wait for anything
  }
}

CensusCounts settled_census() {
  CensusCounts census;
  // The last reading is returned even when it never came clean within 5000 ms.
  wait_until([&] { return census_clean(census = take_census()); }, 5000);
  return census;
}
