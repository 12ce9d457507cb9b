#include "tools/dsp_host/validate_checks.h"

#include <atomic>
#include <string>
#include <vector>

#include "tools/dsp_host/misaligned_call.h"
#include "tools/dsp_host/plugin_window_driver.h"
#include "tools/dsp_host/validate_support.h"

namespace {

// Playback runs on its own thread, as in the player, while the window thread is worked hard.
struct StressPlayback {
  LoadedPlugin* plugin = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<long long> blocks{0};
  std::atomic<bool> failed{false};
  std::string problem;
};

DWORD WINAPI stress_playback(void* arg) {
  auto* p = static_cast<StressPlayback*>(arg);
  const std::vector<short> in = test_signal(44100, 3);
  std::vector<short> out;
  while (!p->stop) {
    if (!run_blocks(
            *p->plugin, in, out, [] { return 576; }, p->problem)) {
      p->failed = true;
      return 0;
    }
    p->blocks += 44100 / 576 + 1;
    Sleep(5);  // fast, but leaving the window thread a processor
  }
  return 0;
}

std::atomic<long long> window_progress{0};
std::atomic<bool> watchdog_armed{false};

// A hang on either thread would stall the validator forever; it fails it instead.
DWORD WINAPI watchdog(void* arg) {
  auto* p = static_cast<StressPlayback*>(arg);
  long long last_window = -1, last_blocks = -1;
  int still = 0;
  while (watchdog_armed) {
    Sleep(500);
    const long long w = window_progress, b = p->blocks;
    still = (w == last_window || b == last_blocks) ? still + 1 : 0;
    last_window = w;
    last_blocks = b;
    if (still >= 20) {
      report_check(false, "window stress", "no progress for 10 s: a thread hangs");
      ExitProcess(1);
    }
  }
  return 0;
}

// Pointer work on the sliders, the toggle and anywhere else, and configure calls.
void quick_action(LoadedPlugin& plugin, HWND main) {
  switch (random_below(8)) {
    case 0:
    case 1:
    case 2:
    case 3: {  // press on a slider, drag along it and beyond, release
      const int y = slider_top[random_below(7)] + random_below(10);
      int x = slider_left + random_below(slider_travel + knob_width);
      pointer_message(main, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
      for (int i = 0, n = random_below(8); i < n; ++i) {
        x += random_below(81) - 40;
        pointer_message(main, WM_MOUSEMOVE, x, y + random_below(21) - 10, MK_LBUTTON);
      }
      pointer_message(main, WM_LBUTTONUP, x, y, 0);
      break;
    }
    case 4:
      click(main, toggle_box.left + random_below(toggle_box.width),
            toggle_box.top + random_below(toggle_box.height));
      break;
    case 5: {  // drag the window by its background
      pointer_message(main, WM_LBUTTONDOWN, 120, 190, MK_LBUTTON);
      pointer_message(main, WM_MOUSEMOVE, 120 + random_below(61) - 30, 190 + random_below(61) - 30,
                      MK_LBUTTON);
      pointer_message(main, WM_LBUTTONUP, 120, 190, 0);
      break;
    }
    case 6: {  // pointer messages anywhere on the window but the donate button
      const int x = random_below(main_window_width), y = random_below(main_window_height);
      const bool on_donate = x >= donate_box.left - 1 && x <= donate_box.left + donate_box.width &&
                             y >= donate_box.top - 1 && y <= donate_box.top + donate_box.height;
      if (!on_donate) {
        const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
        pointer_message(main, messages[random_below(3)], x, y, random_below(2) ? MK_LBUTTON : 0);
      }
      break;
    }
    default:
      configure_plugin(plugin);
      break;
  }
  pump_messages(plugin);
}

// Hiding a window can take a second or two (a virtual display without a window
// manager waits for one), so these come at intervals rather than at random.
void hiding_action(LoadedPlugin& plugin, HWND main, int turn) {
  switch (turn % 3) {
    case 0:  // the close button, then configure shows the window again
      click(main, close_box.left + 2, close_box.top + 2);
      break;
    case 1:  // the system close command
      PostMessageA(main, WM_CLOSE, 0, 0);
      break;
    default: {  // the about panel, and a press on it hides it
      click(main, about_box.left + random_below(about_box.width),
            about_box.top + random_below(about_box.height));
      const PluginWindows windows = find_plugin_windows(plugin.parent);
      if (windows.about)
        click(windows.about, random_below(about_window_width), random_below(about_window_height));
      break;
    }
  }
  pump_messages(plugin);
  configure_plugin(plugin);
  pump_messages(plugin);
}

}  // namespace

void check_window_stress(const std::string& source, int seconds) {
  const std::string folder = make_folder("stress");
  const std::string dll = copy_plugin(source, folder, "dsp_tesmar.dll");
  LoadedPlugin plugin;
  std::string problem;
  if (!open_plugin(dll, plugin, problem)) {
    report_check(false, "window stress", problem);
    return;
  }
  HWND main = find_plugin_windows(plugin.parent).main;
  if (!main) {
    report_check(false, "window stress", "the plug-in's main window was not found");
    close_plugin(plugin);
    return;
  }
  StressPlayback playback;
  playback.plugin = &plugin;
  watchdog_armed = true;
  HANDLE threads[2] = {CreateThread(nullptr, 0, stress_playback, &playback, 0, nullptr),
                       CreateThread(nullptr, 0, watchdog, &playback, 0, nullptr)};
  long long actions = 0;
  int hidings = 0;
  // The time spent hiding does not count towards the seconds of pointer work.
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (static_cast<LONG>(end - GetTickCount()) > 0 && !playback.failed) {
    if (actions % 15 == 14) {
      const DWORD before = GetTickCount();
      hiding_action(plugin, main, hidings++);
      end += GetTickCount() - before;
    } else {
      quick_action(plugin, main);
    }
    ++actions;
    ++window_progress;
  }
  actions -= hidings;
  playback.stop = true;
  WaitForSingleObject(threads[0], INFINITE);
  watchdog_armed = false;
  WaitForSingleObject(threads[1], INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  if (playback.failed) {
    report_check(false, "window stress", playback.problem);
    close_plugin(plugin);
    return;
  }
  report_check(true, "window stress",
               std::to_string(actions) + " random slider, toggle, drag and configure actions, " +
                   std::to_string(hidings) + " closes and about panels, over " + std::to_string(seconds) +
                   " s of pointer work while " + std::to_string(playback.blocks) +
                   " blocks played; no crash, no hang");

  // Back to known parameters without unloading: quit, a clean settings file, init.
  // After a second of the same audio, the worked instance must sound like a fresh one;
  // a state stuck at full scale or not-a-number never would.
  const std::string clean = settings_text({{"vbass_enable", 0}, {"gui", 0}});
  call_misaligned(plugin.module->quit, plugin.module);
  write_file(folder + "\\plugin.ini", clean);
  call_misaligned(plugin.module->init, plugin.module);
  pump_messages(plugin);
  const std::string fresh_folder = make_folder("stress_reference");
  write_file(fresh_folder + "\\plugin.ini", clean);
  const std::vector<short> in = test_signal(2 * 44100, 5);
  std::vector<short> worked, fresh;
  bool ok = run_blocks(
      plugin, in, worked, [] { return 576; }, problem);
  close_plugin(plugin);
  ok = ok && process_once(copy_plugin(source, fresh_folder, "dsp_tesmar.dll"), in, fresh, problem);
  const int difference = ok ? max_difference(worked, fresh, in.size() / 2) : -1;
  report_check(
      ok && difference <= 1, "recovery after stress",
      ok ? "second second of audio after a return to defaults differs from a fresh instance by at most " +
               std::to_string(difference) + " (limit 1)"
         : problem);
}
