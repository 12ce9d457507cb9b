/*
 * Checks how the plug-in stores and reads plugin.ini. The round trip sets seven sliders through
 * the main window, quits, and compares each stored key with the truncated percentage of its
 * position. It then runs the same DLL again against a fresh copy that reads a copy of the stored
 * file; the two must sound alike and must store the same values again. The hostile cases write
 * unreadable, extreme or oddly placed settings files. Each must give the same audio as a reference
 * copy fed only the values the Windows profile functions read from that file.
 */
#include "tools/dsp_host/validate_checks.h"

#include <string>
#include <vector>

#include "settings/slider_settings.h"
#include "tools/dsp_host/plugin_window_driver.h"
#include "tools/dsp_host/validate_support.h"

namespace {

// The default of -999999 lies far outside 0 to 100, so a missing key can never pass for a stored
// percentage.
int stored_value(const std::string& ini, const char* key) {
  return static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", key, -999999, ini.c_str()));
}

}  // namespace

void check_settings_round_trip(const std::string& source) {
  const std::string folder = make_folder("round_trip");
  const std::string dll = copy_plugin(source, folder, "dsp_tesmar.dll");
  const std::string ini = folder + "\\plugin.ini";
  write_file(ini, settings_text({{"vbass_enable", 0}}));
  LoadedPlugin plugin;
  std::string problem;
  if (!open_plugin(dll, plugin, problem)) {
    report_check(false, "settings round trip", problem);
    return;
  }
  HWND main = find_plugin_windows(plugin.parent).main;
  int positions[7];
  for (int i = 0; i < 7; ++i) {
    // Positions run from 9 to 105, since random_below(97) gives 0 to 96.
    positions[i] = 9 + random_below(97);
    // Without a main window the sliders stay unmoved, but the positions are still drawn; the check
    // then fails with its own message further down.
    if (main) set_slider(main, i + 1, positions[i]);
  }
  close_plugin(plugin);

  // Written at quit: each position as a truncated percentage.
  std::string mismatch;
  int percents[7];
  for (int i = 0; i < 7; ++i) {
    // Truncation by integer division: position 57 gives 5700 / 112 = 50, and position 105 gives
    // 93.
    percents[i] = positions[i] * 100 / 112;
    const int stored = stored_value(ini, slider_settings[i].key);
    if (stored != percents[i]) {
      mismatch += std::string(" ") + slider_settings[i].key + " " + std::to_string(stored) + " (position " +
                  std::to_string(positions[i]) + " gives " + std::to_string(percents[i]) + ")";
    }
  }
  // Init again: the parameters must be those the stored percentages give, which a fresh
  // copy reading the same file shows by sounding the same.
  const std::string reference = make_folder("round_trip_reference");
  // The reference folder's copy is taken before the second run of the same DLL, because that run
  // rewrites ini when it quits.
  write_file(reference + "\\plugin.ini", read_file(ini));
  const std::vector<short> in = test_signal(44100, 11);
  std::vector<short> again, fresh;
  // The && means the fresh copy runs only when the first run succeeded, and problem then holds the
  // first failure.
  bool ok = process_once(dll, in, again, problem) &&
            process_once(copy_plugin(source, reference, "dsp_tesmar.dll"), in, fresh, problem);
  if (ok && again != fresh) mismatch += " parameters after init again differ from the stored percentages'";
  // Nobody moved a slider in the second run: it stores the same percentages again.
  for (int i = 0; ok && i < 7; ++i) {
    const int stored = stored_value(ini, slider_settings[i].key);
    if (stored != percents[i]) {
      mismatch += std::string(" second quit stored ") + slider_settings[i].key + " " +
                  std::to_string(stored) + ", expected " + std::to_string(percents[i]);
    }
  }
  if (!main) mismatch += " the main window was not found";
  report_check(ok && mismatch.empty(), "settings round trip",
               !ok                ? problem
               : mismatch.empty() ? "7 sliders set through the window, stored, read back and applied"
                                  : mismatch);
}

namespace {

// One hostile case: the text written as plugin.ini, or a directory created under that name,
// optionally made read-only.
struct HostileSettings {
  const char* name;
  std::string content;
  bool directory;
  bool read_only;
};

}  // namespace

void check_hostile_settings(const std::string& source) {
  std::string garbage;
  // Each character takes one byte of a next_random value, so the garbage repeats for the same
  // random_state seed.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(next_random());
  // Also sets x, y and gui, which the profile reading below skips, so the reference copy runs
  // without them.
  auto every_key = [](const char* value) {
    std::string text = "[dsp_tesmar]\r\n";
    for (const SliderSetting& s : slider_settings) text += std::string(s.key) + "=" + value + "\r\n";
    return text + "vbass_enable=" + value + "\r\nx=" + value + "\r\ny=" + value + "\r\ngui=" + value + "\r\n";
  };
  const HostileSettings cases[] = {
      {"empty", "", false, false},
      {"binary garbage", garbage, false, false},
      {"non-numeric",
       "[dsp_tesmar]\r\nbass=loud\r\ntreb=x12\r\npreamp= 7up\r\nbass_freq=\r\nvbass_enable=on\r\n", false,
       false},
      {"2147483647", every_key("2147483647"), false, false},
      {"-2147483648", every_key("-2147483648"), false, false},
      {"99999999999", every_key("99999999999"), false, false},
      {"missing section", "[other]\r\nbass=100\r\ntreb=100\r\nvbass_enable=0\r\n", false, false},
      {"a directory", "", true, false},
      {"read-only", "[dsp_tesmar]\r\nbass=90\r\ntreb=10\r\nvbass_enable=0\r\ngui=1\r\n", false, true},
  };
  const std::vector<short> in = test_signal(22050, 13);
  int index = 0;
  for (const HostileSettings& c : cases) {
    // Each case gets fresh folders numbered by its position in cases, so no file carries over from
    // an earlier case.
    const std::string folder = make_folder("hostile_" + std::to_string(index));
    const std::string reference = make_folder("hostile_" + std::to_string(index) + "_reference");
    ++index;
    const std::string ini = folder + "\\plugin.ini";
    if (c.directory) {
      CreateDirectoryA(ini.c_str(), nullptr);
    } else {
      write_file(ini, c.content);
    }
    // The lock stays open across both runs below and is closed only after them.
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.read_only) {
      SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
      // An administrator may write a read-only file; an open handle that shares
      // reading only makes every write fail there too.
      lock = CreateFileA(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // What the profile functions make of the file is what the plug-in must use.
    std::vector<std::pair<std::string, int>> values;
    // -7777777 marks a key the profile functions did not find or could not read as a number.
    for (const SliderSetting& s : slider_settings) {
      const char* key = s.key;
      values.emplace_back(key,
                          static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", key, -7777777, ini.c_str())));
    }
    values.emplace_back("vbass_enable", static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", "vbass_enable",
                                                                               -7777777, ini.c_str())));
    // Unread keys are left out of the reference file, so both copies fall back to the plug-in's
    // own value for them.
    std::vector<std::pair<std::string, int>> present;
    for (const auto& kv : values) {
      if (kv.second != -7777777) present.push_back(kv);
    }
    write_file(reference + "\\plugin.ini", settings_text(present));
    // Taken before either run, so any write made at quit shows up in the read-only comparison. A
    // directory has no content to keep.
    const std::string before = c.directory ? std::string() : read_file(ini);

    std::vector<short> out, expected;
    std::string problem;
    bool ok = process_once(copy_plugin(source, folder, "dsp_tesmar.dll"), in, out, problem) &&
              process_once(copy_plugin(source, reference, "dsp_tesmar.dll"), in, expected, problem);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    std::string figure = "init and quit complete, values as the profile functions read them";
    if (ok && out != expected) {
      ok = false;
      figure = "the audio does not match the values the profile functions read";
    }
    if (ok && c.directory && !(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      ok = false;
      figure = "the directory in the settings file's place was replaced";
    }
    if (ok && c.read_only) {
      if (read_file(ini) != before) {
        ok = false;
        figure = "a read-only settings file was changed";
      } else {
        figure += ", the read-only file unchanged";
      }
    }
    // A failed run reports the run's problem; otherwise the figure set by the comparisons is
    // shown.
    report_check(ok, std::string("settings file: ") + c.name, problem.empty() ? figure : problem);
  }
}
