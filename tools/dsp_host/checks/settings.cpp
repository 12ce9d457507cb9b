// Settings through the window and back, and settings files no user meant to write.
#include <windows.h>

#include <string>
#include <vector>

#include "settings/slider_settings.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"
#include "ui/window_layout.h"

CheckResult check_settings_round_trip(ValidateContext& ctx) {
  const std::string folder = ctx.folder("round_trip");
  const std::string dll = ctx.copy_plugin(folder, "dsp_tesmar.dll");
  // vbass_enable starts at 0 so the file holds a known value before the first quit rewrites it.
  write_file(folder + "\\plugin.ini", settings_text({{"vbass_enable", 0}}));
  PluginInstance plugin;
  std::string problem;
  if (!plugin.load(dll, problem)) return failed(problem);
  plugin.start();
  plugin.pump();
  HWND main = find_plugin_windows(plugin.parent).main;
  int positions[slider_count];
  for (int i = 0; i < slider_count; ++i) {
    // Each slider gets 9 plus a random ctx.random.below(97) offset; set_slider numbers sliders
    // from 1, so index i is slider i + 1.
    positions[i] = 9 + ctx.random.below(97);
    if (main) set_slider(main, i + 1, positions[i]);
  }
  // Lets the window thread handle the slider messages before unload triggers the save at quit.
  plugin.pump();
  plugin.unload();

  // Written at quit: each position as a truncated percentage.
  std::string mismatch;
  int percents[slider_count];
  for (int i = 0; i < slider_count; ++i) {
    // Integer division truncates: if slider_travel is 112, position 80 gives 8000 / 112 = 71.
    percents[i] = positions[i] * 100 / slider_travel;
    const int stored = stored_value(folder, slider_settings[i].key);
    if (stored != percents[i]) {
      mismatch += std::string(" ") + slider_settings[i].key + " " + std::to_string(stored) + " (position " +
                  std::to_string(positions[i]) + " gives " + std::to_string(percents[i]) + ")";
    }
  }
  // Init again: the parameters must be those the stored percentages give, which a fresh
  // copy reading the same file shows by sounding the same.
  const std::string reference = ctx.folder("round_trip_reference");
  // The reference folder gets a byte-for-byte copy of what the first quit wrote, so the fresh copy
  // starts from exactly the stored percentages.
  write_file(reference + "\\plugin.ini", read_file(folder + "\\plugin.ini"));
  const std::vector<short> in = test_signal(44100, 11);
  std::vector<short> again, fresh;
  // The first run reloads the DLL whose quit wrote plugin.ini; the second is a separate copy in
  // the reference folder, and both process the same input.
  if (!process_once(dll, in, again, problem) ||
      !process_once(ctx.copy_plugin(reference, "dsp_tesmar.dll"), in, fresh, problem))
    return failed(problem);
  if (again != fresh) mismatch += " parameters after init again differ from the stored percentages'";
  // Nobody moved a slider in the second run: it stores the same percentages again.
  for (int i = 0; i < slider_count; ++i) {
    // Reread after the second run's quit, which rewrites the file even though no slider moved.
    const int stored = stored_value(folder, slider_settings[i].key);
    if (stored != percents[i]) {
      mismatch += std::string(" second quit stored ") + slider_settings[i].key + " " +
                  std::to_string(stored) + ", expected " + std::to_string(percents[i]);
    }
  }
  // Without the window no slider was set, so the percentage checks above cannot be trusted alone;
  // this is reported as a mismatch too.
  if (!main) mismatch += " the main window was not found";
  // Each mismatch entry begins with a space; substr(1) drops the first one.
  if (!mismatch.empty()) return failed(mismatch.substr(1));
  return passed("7 sliders set through the window, stored, read back and applied");
}

namespace {

struct HostileSettings {
  const char* name;
  std::string (*content)(ValidateContext& ctx);
  bool directory;
  bool read_only;
};

std::string every_key(const char* value) {
  // Writes the same value for every slider key plus vbass_enable, x, y and gui, under the settings
  // section, with CRLF line ends.
  std::string text = std::string("[") + settings_section + "]\r\n";
  for (const SliderSetting& s : slider_settings) text += std::string(s.key) + "=" + value + "\r\n";
  return text + "vbass_enable=" + value + "\r\nx=" + value + "\r\ny=" + value + "\r\ngui=" + value + "\r\n";
}

const HostileSettings hostile_cases[] = {
    {"empty", [](ValidateContext&) { return std::string(); }, false, false},
    {"binary garbage",
     [](ValidateContext& ctx) {
       std::string garbage;
       // 3000 bytes, each the low byte of a random number, so the file may hold NULs and line
       // breaks anywhere.
       for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(ctx.random.next());
       return garbage;
     },
     false, false},
    {"non-numeric",
     [](ValidateContext&) {
       return std::string("[") + settings_section +
              "]\r\nbass=loud\r\ntreb=x12\r\npreamp= 7up\r\nbass_freq=\r\nvbass_enable=on\r\n";
     },
     false, false},
    {"2147483647", [](ValidateContext&) { return every_key("2147483647"); }, false, false},
    {"-2147483648", [](ValidateContext&) { return every_key("-2147483648"); }, false, false},
    {"99999999999", [](ValidateContext&) { return every_key("99999999999"); }, false, false},
    {"missing section",
     [](ValidateContext&) { return std::string("[other]\r\nbass=100\r\ntreb=100\r\nvbass_enable=0\r\n"); },
     false, false},
    {"a directory", [](ValidateContext&) { return std::string(); }, true, false},
    {"read-only",
     [](ValidateContext&) {
       return std::string("[") + settings_section + "]\r\nbass=90\r\ntreb=10\r\nvbass_enable=0\r\ngui=1\r\n";
     },
     false, true},
};

}  // namespace

// Derived from the array size, so adding a row to hostile_cases adds a variant.
int hostile_settings_count() { return sizeof hostile_cases / sizeof hostile_cases[0]; }
const char* hostile_settings_name(int variant) { return hostile_cases[variant].name; }

// The plug-in must run on what the profile functions make of the file, and
// never replace a directory or a read-only file in the settings file's place.
CheckResult check_hostile_settings(ValidateContext& ctx) {
  // ctx.variant is used as an index without a bound check; it must be below
  // hostile_settings_count().
  const HostileSettings& c = hostile_cases[ctx.variant];
  const std::string folder = ctx.folder("hostile_" + std::to_string(ctx.variant));
  const std::string reference = ctx.folder("hostile_" + std::to_string(ctx.variant) + "_reference");
  const std::string ini = folder + "\\plugin.ini";
  if (c.directory) {
    // A directory at the settings file's path means no file can be created or written there.
    CreateDirectoryA(ini.c_str(), nullptr);
  } else {
    write_file(ini, c.content(ctx));
  }
  HANDLE lock = INVALID_HANDLE_VALUE;
  if (c.read_only) {
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    // An administrator may write a read-only file; an open handle that shares
    // reading only makes every write fail there too.
    lock = CreateFileA(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  // What the profile functions make of the file is what the plug-in must use.
  std::vector<std::pair<std::string, int>> present;
  for (const SliderSetting& s : slider_settings) {
    // -7777777 is the default passed for the read, so a key that reads back as it is treated as
    // absent and left out of the reference file.
    const int value = stored_value(folder, s.key, -7777777);
    if (value != -7777777) present.emplace_back(s.key, value);
  }
  const int ebs = stored_value(folder, "vbass_enable", -7777777);
  if (ebs != -7777777) present.emplace_back("vbass_enable", ebs);
  // The reference file holds only what the profile reads produced, written cleanly, so a plug-in
  // reading the hostile file the same way must sound identical.
  write_file(reference + "\\plugin.ini", settings_text(present));
  // A directory has no content, so it gets an empty snapshot.
  const std::string before = c.directory ? std::string() : read_file(ini);

  const std::vector<short> in = test_signal(22050, 13);
  std::vector<short> out, expected;
  std::string problem;
  // The && means the reference run happens only if the hostile run succeeded.
  const bool ran = process_once(ctx.copy_plugin(folder, "dsp_tesmar.dll"), in, out, problem) &&
                   process_once(ctx.copy_plugin(reference, "dsp_tesmar.dll"), in, expected, problem);
  // Closed before any return so the handle is not kept past this check.
  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
  if (!ran) return failed(problem);
  if (out != expected) return failed("the audio does not match the values the profile functions read");
  // The place must still be a directory after both runs.
  if (c.directory && !(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    return failed("the directory in the settings file's place was replaced");
  std::string figure = "init and quit complete, values as the profile functions read them";
  if (c.read_only) {
    // The snapshot was taken after the attribute was set, so any write during init or quit shows
    // as a difference.
    if (read_file(ini) != before) return failed("a read-only settings file was changed");
    figure += ", the read-only file unchanged";
  }
  return passed(figure);
}
