// Pointer work on the window and configure calls on the window thread while a
// playback thread feeds blocks, as in the player; then a return to known
// parameters must sound like a fresh instance.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/check_tools/background_playback.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"

namespace {


// Pointer work on the sliders, the toggle and anywhere else, and configure calls.
void quick_action(ValidateContext& ctx, PluginInstance& plugin, HWND main) {
  RandomSource& random = ctx.random;
  switch (random.below(8)) {
    case 0:
    case 1:
    case 2:
    case 3: {  // press on a slider, drag along it and beyond, release
      const int y = slider_top[random.below(7)] + random.below(10);
      int x = slider_left + random.below(slider_travel + knob_width);
      pointer_message(main, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
      for (int i = 0, n = random.below(8); i < n; ++i) {
        x += random.below(81) - 40;
        pointer_message(main, WM_MOUSEMOVE, x, y + random.below(21) - 10, MK_LBUTTON);
      }
      pointer_message(main, WM_LBUTTONUP, x, y, 0);
      break;
    }
    case 4:
      click(main, toggle_box.left + random.below(toggle_box.width),
            toggle_box.top + random.below(toggle_box.height));
      break;
    case 5:  // drag the window by its background
      drag_window(main, random.below(61) - 30, random.below(61) - 30);
      break;
    case 6: {  // pointer messages anywhere on the window but the donate button
      const int x = random.below(main_window_width), y = random.below(main_window_height);
      const bool on_donate = x >= donate_box.left - 1 && x <= donate_box.left + donate_box.width &&
                             y >= donate_box.top - 1 && y <= donate_box.top + donate_box.height;
      if (!on_donate) {
        const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
        pointer_message(main, messages[random.below(3)], x, y, random.below(2) ? MK_LBUTTON : 0);
      }
      break;
    }
    default:
      plugin.configure();
      break;
  }
  plugin.pump();
}

// Hiding a window can take a second or two (a virtual display without a window
// manager waits for one), so these come at intervals rather than at random.
void hiding_action(ValidateContext& ctx, PluginInstance& plugin, HWND main, int turn) {
  switch (turn % 3) {
    case 0:  // the close button, then configure shows the window again
      click(main, close_box.left + 2, close_box.top + 2);
      break;
    case 1:  // the system close command
      PostMessageA(main, WM_CLOSE, 0, 0);
      break;
    default: {  // the about panel, and a press on it hides it
      click(main, about_box.left + ctx.random.below(about_box.width),
            about_box.top + ctx.random.below(about_box.height));
      const PluginWindows windows = find_plugin_windows(plugin.parent);
      if (windows.about)
        click(windows.about, ctx.random.below(about_window_width), ctx.random.below(about_window_height));
      break;
    }
  }
  plugin.pump();
  plugin.configure();
  plugin.pump();
}

// Seconds of pointer work while a playback thread runs; empty or what went wrong.
std::string stress(ValidateContext& ctx, PluginInstance& plugin, int seconds, std::string& figure) {
  HWND main = find_plugin_windows(plugin.parent).main;
  if (!main) return "the plug-in's main window was not found";
  BackgroundPlayback playback;
  playback.plugin = &plugin;
  HANDLE thread = CreateThread(nullptr, 0, background_playback, &playback, 0, nullptr);
  long long actions = 0;
  int hidings = 0;
  std::string problem;
  // The time spent hiding does not count towards the seconds of pointer work.
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (static_cast<LONG>(end - GetTickCount()) > 0 && !playback.failed) {
    if (actions % 15 == 14) {
      const DWORD before = GetTickCount();
      hiding_action(ctx, plugin, main, hidings++);
      end += GetTickCount() - before;
    } else {
      quick_action(ctx, plugin, main);
    }
    ++actions;
    ctx.report.progress();
    if (playback_stalled(playback)) {
      problem = "no block played for 10 s: the playback thread hangs";
      break;
    }
  }
  playback.stop = true;
  if (WaitForSingleObject(thread, playback_stall_ms) != WAIT_OBJECT_0 && problem.empty())
    problem = "the playback thread did not finish its block within 10 s: it hangs";
  CloseHandle(thread);
  if (playback.failed) return playback.problem;
  if (!problem.empty()) return problem;
  actions -= hidings;
  figure = std::to_string(actions) + " random slider, toggle, drag and configure actions, " +
           std::to_string(hidings) + " closes and about panels, over " + std::to_string(seconds) +
           " s of pointer work while " + std::to_string(playback.blocks) +
           " blocks played; no crash, no hang";
  return std::string();
}

}  // namespace

CheckResult check_window_stress(ValidateContext& ctx) {
  const std::string dll = ctx.copy_plugin(ctx.folder("stress"), "dsp_tesmar.dll");
  PluginInstance plugin;
  std::string problem, figure;
  if (!plugin.load(dll, problem)) return failed(problem);
  plugin.start();
  plugin.pump();
  problem = stress(ctx, plugin, ctx.size, figure);
  plugin.pump();
  return problem.empty() ? passed(figure) : failed(problem);
}

// Back to known parameters without unloading: quit, a clean settings file, init.
// After a second of the same audio, the worked instance must sound like a fresh one;
// a state stuck at full scale or not-a-number never would.
CheckResult check_recovery_after_stress(ValidateContext& ctx) {
  const std::string folder = ctx.folder("recovery");
  PluginInstance plugin;
  std::string problem, figure;
  if (!plugin.load(ctx.copy_plugin(folder, "dsp_tesmar.dll"), problem)) return failed(problem);
  plugin.start();
  plugin.pump();
  problem = stress(ctx, plugin, ctx.size, figure);
  if (!problem.empty()) return failed("while working the window: " + problem);
  const std::string clean = settings_text({{"vbass_enable", 0}, {"gui", 0}});
  plugin.quit();
  write_file(folder + "\\plugin.ini", clean);
  plugin.start();
  plugin.pump();
  const std::string fresh_folder = ctx.folder("recovery_reference");
  write_file(fresh_folder + "\\plugin.ini", clean);
  const std::vector<short> in = test_signal(2 * 44100, 5);
  std::vector<short> worked, fresh;
  if (!plugin.feed(
          in, worked, [] { return player_block_frames; }, problem))
    return failed(problem);
  plugin.pump();
  plugin.unload();
  if (!process_once(ctx.copy_plugin(fresh_folder, "dsp_tesmar.dll"), in, fresh, problem))
    return failed(problem);
  const int difference = max_difference(worked, fresh, in.size() / 2);
  return {difference <= 1, "after " + std::to_string(ctx.size) +
                               " s of pointer work, the second second of audio after a return to defaults "
                               "differs from a fresh instance by at most " +
                               std::to_string(difference) + " (limit 1)"};
}
