// Keyboard work on the window, wheel turns and screen-reader reads while a
// playback thread feeds blocks, as a user without a mouse would work it during
// play; then what a screen reader reads, what quit stores and what the processor
// uses must all be the same values.
#include <windows.h>

#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "settings/slider_settings.h"
#include "tools/dsp_host/check_tools/background_playback.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/screen_reader_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

// The window's controls in the order Tab reaches them, 1 first: the about, donate
// and close buttons (whose Space opens a panel, a browser, or hides the window),
// then sliders and the switch.
constexpr int control_count = 11;
constexpr int last_button = 3;

bool key(HWND main, WPARAM vk) { return key_press(main, vk); }

struct KeyboardWork {
  int focus = 0;  // which control Tab has reached, 0 for none yet
  long long keys = 0, wheels = 0, reads = 0, escapes = 0;
};

// One random action; false when the window did not answer.
bool keyboard_action(ValidateContext& ctx, PluginInstance& plugin, HWND main, KeyboardWork& work) {
  RandomSource& random = ctx.random;
  const WPARAM moves[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
  bool answered = true;
  switch (random.below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
      answered = key(main, moves[random.below(8)]);
      ++work.keys;
      break;
    case 4:
    case 5:
      answered = key(main, VK_TAB);
      work.focus = work.focus % control_count + 1;
      ++work.keys;
      break;
    case 6:
      if (work.focus > last_button) {
        answered = key(main, random.below(2) ? VK_SPACE : VK_RETURN);
        ++work.keys;
      }
      break;
    case 7:
    case 8: {
      // Whole notches and a touchpad's smaller turns, up and down.
      const int deltas[] = {WHEEL_DELTA, -WHEEL_DELTA, 2 * WHEEL_DELTA, WHEEL_DELTA / 4, -WHEEL_DELTA / 3};
      answered = turn_wheel(main, 1 + random.below(slider_count), deltas[random.below(5)]);
      ++work.wheels;
      break;
    }
    default: {
      ReaderView view;
      read_as_screen_reader(main, view);
      ++work.reads;
      break;
    }
  }
  plugin.pump();
  return answered;
}

// Seconds of keyboard work while blocks play; empty or what went wrong.
std::string work_the_keyboard(ValidateContext& ctx, PluginInstance& plugin, HWND main, KeyboardWork& work) {
  BackgroundPlayback playback;
  playback.plugin = &plugin;
  HANDLE thread = CreateThread(nullptr, 0, background_playback, &playback, 0, nullptr);
  std::string problem;
  DWORD end = GetTickCount() + static_cast<DWORD>(ctx.size) * 1000;
  for (long long action = 0; static_cast<LONG>(end - GetTickCount()) > 0 && !playback.failed; ++action) {
    if (action % 25 == 24) {
      // Escape hides the window as the close box does; configure shows it again.
      // Hiding can take a moment on a virtual display: not counted as work.
      const DWORD before = GetTickCount();
      if (!key(main, VK_ESCAPE)) problem = "the window did not answer Escape";
      plugin.pump();
      plugin.configure();
      plugin.pump();
      ++work.escapes;
      end += GetTickCount() - before;
    } else if (!keyboard_action(ctx, plugin, main, work)) {
      problem = "the window did not answer a key or wheel message within 10 s";
    }
    if (!problem.empty()) break;
    ctx.report.progress();
    if (playback_stalled(playback)) {
      problem = "no block played for 10 s: the playback thread hangs";
    }
  }
  playback.stop = true;
  if (WaitForSingleObject(thread, playback_stall_ms) != WAIT_OBJECT_0 && problem.empty())
    problem = "the playback thread did not finish its block within 10 s: it hangs";
  CloseHandle(thread);
  if (playback.failed) return playback.problem;
  return problem;
}

}  // namespace

CheckResult check_keyboard_while_playing(ValidateContext& ctx) {
  const std::string folder = ctx.folder("keyboard");
  PluginInstance plugin;
  std::string problem;
  if (!plugin.load(ctx.copy_plugin(folder, "dsp_tesmar.dll"), problem)) return failed(problem);
  plugin.start();
  plugin.pump();
  const HWND main = find_plugin_windows(plugin.parent).main;
  if (!main) return failed("the plug-in's main window was not found");
  KeyboardWork work;
  problem = work_the_keyboard(ctx, plugin, main, work);
  if (!problem.empty()) return failed(problem);

  // What a screen reader reads now; the switch off, so the audio below does not
  // hang on the oscillator's phase.
  ReaderView view;
  if (!read_as_screen_reader(main, view) || view.sliders != slider_count || !view.switch_found)
    return failed("a screen reader found " + std::to_string(view.sliders) + " sliders and " +
                  (view.switch_found ? "the" : "no") + " switch");
  if (view.switch_on &&
      (!turn_switch_as_screen_reader(main) || !read_as_screen_reader(main, view) || view.switch_on))
    return failed("the switch's default action did not turn it off");
  plugin.pump();
  // A reader that keeps the object past quit is told it is gone, and the host lives.
  IAccessible* held = hold_as_screen_reader(main);
  plugin.quit();
  plugin.pump();
  const std::string answered = ask_after_window_gone(held);
  if (!answered.empty()) return failed("the window's object answered after quit:" + answered);

  std::string mismatch;
  for (int i = 0; i < slider_count; ++i) {
    const int stored = stored_value(folder, slider_settings[i].key);
    if (stored != view.percent[i]) {
      mismatch += std::string(" ") + slider_settings[i].key + " read " + std::to_string(view.percent[i]) +
                  ", stored " + std::to_string(stored);
    }
  }
  if (!mismatch.empty()) return failed("what a screen reader read is not what quit stored:" + mismatch);

  // The parameters the keys left are those the stored values give a fresh
  // instance: after a second of the same audio the two sound the same.
  const std::string fresh_folder = ctx.folder("keyboard_reference");
  write_file(fresh_folder + "\\plugin.ini", read_file(folder + "\\plugin.ini"));
  const std::vector<short> in = test_signal(2 * 44100, 7);
  std::vector<short> worked, fresh;
  if (!plugin.feed(
          in, worked, [] { return player_block_frames; }, problem))
    return failed(problem);
  plugin.unload();
  if (!process_once(ctx.copy_plugin(fresh_folder, "dsp_tesmar.dll"), in, fresh, problem))
    return failed(problem);
  const int difference = max_difference(worked, fresh, in.size() / 2);
  if (difference > 1)
    return failed("the audio after the keyboard work differs from the stored values' by " +
                  std::to_string(difference));
  return passed(std::to_string(work.keys) + " keys, " + std::to_string(work.wheels) + " wheel turns, " +
                std::to_string(work.reads) + " screen-reader reads and " + std::to_string(work.escapes) +
                " Escapes over " + std::to_string(ctx.size) +
                " s while blocks played; read, stored and sounding values agree (difference " +
                std::to_string(difference) + ")");
}
