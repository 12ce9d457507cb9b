/*
 * Takes a plug-in DLL through what the reliability checks need: loading with census wrappers
 * installed, user actions made of synthetic pointer messages on its window, audio processed in
 * blocks, and quit and unload with a census taken after each. write_shown_settings writes
 * plugin.ini before a run and settings_changed reads it back afterwards, both working from the
 * same table of keys and values.
 */
#include "tools/dsp_host/censused_plugin.h"

#include <algorithm>

#include "tools/dsp_host/fault_injection.h"
#include "tools/dsp_host/misaligned_call.h"
#include "tools/dsp_host/plugin_window_driver.h"

bool load_censused(const std::string& dll, LoadedPlugin& plugin, std::string& problem) {
  if (!load_plugin(dll, plugin, problem)) return false;
  // A census that wraps no import would count nothing, so the plug-in is unloaded and the load is
  // reported as failed.
  if (install_census(plugin.library) == 0) {
    problem = dll + ": no import of the plug-in could be counted";
    unload_plugin(plugin);
    return false;
  }
  return true;
}

void quit_and_unload(LoadedPlugin& plugin, Census& after_quit, Census& after_unload) {
  // started is cleared once quit has run, so a second call does not quit again.
  if (plugin.started) {
    call_misaligned(plugin.module->quit, plugin.module);
    plugin.started = false;
  }
  // Messages are pumped before the first census, so it is taken once they have been handled.
  pump_messages(plugin);
  after_quit = take_census();
  unload_plugin(plugin);
  after_unload = take_census();
}

void drag_window(HWND main) {
  pointer_message(main, WM_LBUTTONDOWN, 120, 190, MK_LBUTTON);
  pointer_message(main, WM_MOUSEMOVE, 135, 200, MK_LBUTTON);
  // The second move brings the pointer back to the press point before the release.
  pointer_message(main, WM_MOUSEMOVE, 120, 190, MK_LBUTTON);
  pointer_message(main, WM_LBUTTONUP, 120, 190, 0);
}

void drag_slider(HWND main, int number) {
  // Sliders are numbered from 1; the press lands 5 pixels below the top of the track and 30 pixels
  // in from its start, and three 12-pixel steps release it 36 pixels to the right.
  const int y = slider_top[number - 1] + 5;
  int x = slider_left + 30;
  pointer_message(main, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  for (int step = 0; step < 3; ++step) {
    x += 12;
    pointer_message(main, WM_MOUSEMOVE, x, y, MK_LBUTTON);
  }
  pointer_message(main, WM_LBUTTONUP, x, y, 0);
}

void press_close(HWND main) { click(main, close_box.left + 2, close_box.top + 2); }

void open_and_close_about(LoadedPlugin& plugin, HWND main) {
  click(main, about_box.left + 2, about_box.top + 2);
  pump_messages(plugin);
  const PluginWindows windows = find_plugin_windows(plugin.parent);
  // If no about panel is found, the click is skipped and the messages are still pumped.
  if (windows.about) click(windows.about, 70, 80);
  pump_messages(plugin);
}

namespace {
struct StoredValue {
  const char* key;
  int value;
};
const StoredValue shown_settings[] = {
    {"bass_freq", 60},  {"bass", 40},       {"treb_freq", 20},   {"treb", 55}, {"preamp", 65},
    {"vbass_freq", 30}, {"vbass_gain", 50}, {"vbass_enable", 1}, {"gui", 1},
};
}  // namespace

void write_shown_settings(const std::string& folder) {
  const std::string ini = folder + "\\plugin.ini";
  // Removing the old file first leaves only these keys in it.
  DeleteFileA(ini.c_str());
  for (const StoredValue& s : shown_settings) {
    WritePrivateProfileStringA("dsp_tesmar", s.key, std::to_string(s.value).c_str(), ini.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush the profile cache
}

std::string settings_changed(const std::string& folder, const char* moved_key) {
  const std::string ini = folder + "\\plugin.ini";
  for (const StoredValue& s : shown_settings) {
    if (moved_key && std::string(s.key) == moved_key) continue;
    // A missing key reads as -1, which differs from every stored value, so it is reported.
    const int stored = static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", s.key, -1, ini.c_str()));
    if (stored != s.value)
      return std::string(s.key) + " " + std::to_string(stored) + ", was " + std::to_string(s.value);
  }
  return std::string();
}

std::vector<short> process_signal(LoadedPlugin& plugin, const std::vector<short>& in) {
  std::vector<short> out = in;
  const int frames = static_cast<int>(out.size() / 2);
  // Interleaved stereo, so each frame is two shorts; 1000 frames go as 576 then 424.
  for (int done = 0; done < frames; done += 576) {
    const int n = std::min(576, frames - done);
    modify_samples(plugin, out.data() + 2 * done, n, 16, 2, 44100);
  }
  return out;
}

std::vector<short> reliability_signal(int frames) {
  std::vector<short> s(static_cast<size_t>(frames) * 2);
  // The fixed seed makes the signal identical on every run.
  unsigned noise = 12345;
  for (int i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int white = static_cast<int>(noise >> 16) - 32768;
    // Frames come in stretches of 4410; every third stretch, counting from the third, is a burst:
    // a full-scale square wave switching every 40 frames on the left, and full noise on the right.
    const bool burst = (i / 4410) % 3 == 2;
    s[2 * i] = static_cast<short>(burst ? ((i / 40) % 2 ? 32767 : -32768)
                                        : ((i / 150) % 2 ? 11000 : -11000) + white / 8);
    s[2 * i + 1] = static_cast<short>(burst ? white : white / 3);
  }
  return s;
}
