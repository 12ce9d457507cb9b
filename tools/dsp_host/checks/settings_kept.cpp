// What a user sets through the window is there at the next start: where the
// plug-in's folder cannot be written, when the host is killed or ends without
// quit, in a folder named in any script, and when another program holds the
// settings file a moment while a save comes due.
#include <windows.h>

#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "settings/slider_settings.h"
#include "tools/dsp_host/check_tools/condition_wait.h"
#include "tools/dsp_host/check_tools/host_process.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/screen_reader_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"
#include "tools/dsp_host/player/plugin_instance.h"

namespace {

// How the plug-in's folder stands. Wine run as root writes where a user could
// not, so "cannot be written" is shown here by a directory in the file's place
// (no file can be made there) or by a read-only file, which Windows refuses to
// write for anyone. (The end-to-end test mounts a real read-only folder.)
enum class Place { writable, directory_in_place, read_only_preset };
// How the session with the window ends.
enum class Ending { quit, killed, exit_without_quit, locked_then_killed };

struct KeptCase {
  const char* name;
  const wchar_t* folder;
  Place place;
  Ending ending;
};

const KeptCase kept_cases[] = {
    {"plug-in folder not writable", L"unwritable", Place::directory_in_place, Ending::quit},
    {"plug-in folder not writable, an administrator's plugin.ini", L"preset", Place::read_only_preset,
     Ending::quit},
    {"host killed 2 s after a change", L"killed", Place::writable, Ending::killed},
    {"host ends without quit", L"exited", Place::writable, Ending::exit_without_quit},
    {"folder named in Cyrillic, CJK and an emoji", L"\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438 "
                                                    L"\u8a2d\u5b9a \U0001F39B",
     Place::writable, Ending::quit},
    {"settings file locked during a save, then released", L"locked", Place::writable,
     Ending::locked_then_killed},
};

constexpr DWORD bound_ms = 30000;

struct Values {
  int percent[slider_count];
  int vbass_enable;
};

std::string narrow(const std::wstring& text) {
  std::string out(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
  out.pop_back();
  return out;
}

int stored(const std::wstring& ini, const char* key) {
  return static_cast<int>(GetPrivateProfileIntW(wide_settings_section.text, widen(key).c_str(), -999999, ini.c_str()));
}

void store(const std::wstring& ini, const Values& v) {
  for (int i = 0; i < slider_count; ++i)
    WritePrivateProfileStringW(wide_settings_section.text, widen(slider_settings[i].key).c_str(),
                               std::to_wstring(v.percent[i]).c_str(), ini.c_str());
  WritePrivateProfileStringW(wide_settings_section.text, L"vbass_enable", std::to_wstring(v.vbass_enable).c_str(),
                             ini.c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini.c_str());  // flush the profile cache
}

std::string differences(const std::wstring& ini, const Values& v) {
  std::string found;
  for (int i = 0; i < slider_count; ++i) {
    const int value = stored(ini, slider_settings[i].key);
    if (value != v.percent[i])
      found += std::string(" ") + slider_settings[i].key + " " + std::to_string(value) + " for " +
               std::to_string(v.percent[i]);
  }
  if (stored(ini, "vbass_enable") != v.vbass_enable) found += " vbass_enable";
  return found;
}

// A drag, keys, a wheel turn and a click, as a user makes them; the values
// they leave. The first change arms the plug-in's save.
bool work_the_window(HWND main, const Values& start, Values& expected) {
  // Tab first, before any click takes the focus: about, donate, close, Bass Freq.
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) ok = key_press(main, VK_TAB);
  ok = ok && key_press(main, VK_END) && set_slider(main, 2, 80) /* 80 of 112: 71 % */ &&
       turn_wheel(main, 5, WHEEL_DELTA) &&
       click(main, toggle_box.left + 2, toggle_box.top + 2) && drag_window(main, 40, 30);
  expected = start;
  expected.percent[0] = 100;
  expected.percent[1] = 71;
  expected.percent[4] = start.percent[4] + 1;
  expected.vbass_enable = start.vbass_enable ? 0 : 1;
  return ok;
}

// A second host that plays, is worked through its window and ends without quit.
bool session_in_second_host(ValidateContext& ctx, const KeptCase& c, const std::string& dll,
                            const std::wstring& beside, const Values& start, Values& expected, RECT& placed,
                            std::string& problem) {
  const std::string folder = ctx.folder("kept_" + std::to_string(ctx.variant) + "_host");
  const std::string silence = folder + "\\silence.wav";
  HostProcess host;
  if (!write_silence_wav(silence, 90, problem) || !host.start(dll, silence, folder + "\\out.wav", problem))
    return false;
  const HWND main = host.main_window(bound_ms);
  if (!main) return (problem = "the second host showed no window"), false;
  HANDLE lock = INVALID_HANDLE_VALUE;
  if (c.ending == Ending::locked_then_killed)
    lock = CreateFileW(beside.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool worked = work_the_window(main, start, expected);
  check_report().progress();
  // The host ends, or the other program lets the file go, 2 s after the last
  // change, at no sign from the plug-in: a crash or a user does not wait for a save.
  Sleep(2000);
  // Where the window stands as the session ends: a pointer event the window
  // thread takes in late can still move it after the drag, and is saved too.
  GetWindowRect(main, &placed);
  if (lock != INVALID_HANDLE_VALUE) {
    // Every save so far was refused; released, it is made again, and no quit
    // will come to make it instead.
    CloseHandle(lock);
    // The place is the save's last write: it is waited for too.
    wait_until([&] {
      return differences(beside, expected).empty() && stored(beside, "x") == placed.left &&
             stored(beside, "y") == placed.top;
    }, bound_ms);
  }
  if (c.ending == Ending::exit_without_quit) {
    host.send("exit");
    host.wait_for_end(bound_ms);
  }
  host.kill();
  if (!worked) problem = "the window did not answer";
  return worked;
}

bool session_in_this_host(const std::wstring& dll, const Values& start, Values& expected, RECT& placed,
                          std::string& problem) {
  PluginInstance plugin;
  if (!plugin.load(dll.c_str(), problem)) return false;
  plugin.start();
  plugin.pump();
  const HWND main = find_plugin_windows(plugin.parent).main;
  const bool worked = main && work_the_window(main, start, expected);
  plugin.pump();
  if (main) GetWindowRect(main, &placed);  // as quit will save it
  plugin.unload();
  if (!worked) problem = "the window did not answer";
  return worked;
}

// The next start: what a screen reader reads, where the window stands and what
// the processor does must be what the session left.
std::string check_next_start(ValidateContext& ctx, const std::wstring& dll, const Values& expected,
                             const RECT& placed) {
  PluginInstance plugin;
  std::string problem;
  if (!plugin.load(dll.c_str(), problem)) return problem;
  plugin.start();
  plugin.pump();
  const HWND main = find_plugin_windows(plugin.parent).main;
  ReaderView view;
  RECT rect = {};
  const bool read = main && read_as_screen_reader(main, view) && GetWindowRect(main, &rect);
  const std::vector<short> in = test_signal(22050, 17);
  std::vector<short> out, reference_out;
  const bool fed = plugin.feed(in, out, [] { return player_block_frames; }, problem);
  plugin.unload();
  if (!read) return "the window could not be read at the next start";
  if (!fed) return problem;
  std::string found;
  for (int i = 0; i < slider_count; ++i) {
    if (view.percent[i] != expected.percent[i])
      found += std::string(" ") + slider_settings[i].key + " reads " + std::to_string(view.percent[i]) +
               ", set " + std::to_string(expected.percent[i]) + ";";
  }
  if (view.switch_on != (expected.vbass_enable != 0)) found += " the EBS switch is back;";
  if (rect.left != placed.left || rect.top != placed.top) found += " the window is back where it was;";
  // A fresh copy told the same values, with no per-user file, must sound the same.
  ctx.use_per_user_folder("kept_" + std::to_string(ctx.variant) + "_reference_user");
  const std::string reference_folder = ctx.folder("kept_" + std::to_string(ctx.variant) + "_reference");
  store(widen(reference_folder + "\\plugin.ini"), expected);
  if (!process_once(ctx.copy_plugin(reference_folder, "dsp_tesmar.dll"), in, reference_out, problem)) return problem;
  if (out != reference_out) found += " the sound is not that of the values set;";
  return found;
}

}  // namespace

int settings_kept_count() { return sizeof kept_cases / sizeof kept_cases[0]; }
const char* settings_kept_name(int variant) { return kept_cases[variant].name; }

CheckResult check_settings_kept(ValidateContext& ctx) {
  const KeptCase& c = kept_cases[ctx.variant];
  const std::wstring per_user =
      widen(ctx.use_per_user_folder("kept_" + std::to_string(ctx.variant) + "_user")) +
      L"\\Winamp\\Plugins\\plugin.ini";
  const std::wstring folder = widen(ctx.folder("kept_" + std::to_string(ctx.variant))) + L"\\" + c.folder;
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring dll = folder + L"\\dsp_tesmar.dll";
  const std::wstring beside = folder + L"\\plugin.ini";
  if (!CopyFileW(widen(ctx.plugin).c_str(), dll.c_str(), FALSE)) return failed("cannot copy the plug-in");

  Values start = {};
  for (int i = 0; i < slider_count; ++i) start.percent[i] = slider_settings[i].default_percent;
  start.vbass_enable = default_vbass_enable;
  if (c.place == Place::directory_in_place) {
    CreateDirectoryW(beside.c_str(), nullptr);
  } else {
    start = {{60, 40, 20, 55, 65, 30, 50}, 1};
    store(beside, start);
    if (c.place == Place::read_only_preset) SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  const std::string preset = c.place == Place::read_only_preset ? read_file(narrow(beside)) : std::string();

  Values expected = start;
  RECT placed = {};
  std::string problem;
  const bool worked = c.ending == Ending::quit
                          ? session_in_this_host(dll, start, expected, placed, problem)
                          : session_in_second_host(ctx, c, narrow(dll), beside, start, expected, placed, problem);
  if (!worked) return failed(problem);
  check_report().progress();

  // Where the values must be: beside the plug-in, or in the per-user file.
  const std::wstring& kept_in = c.place == Place::writable ? beside : per_user;
  std::string found = differences(kept_in, expected);
  if (!found.empty()) found = " stored:" + found + ";";
  found += check_next_start(ctx, dll, expected, placed);
  if (c.place == Place::read_only_preset) {
    SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (read_file(narrow(beside)) != preset) found += " the administrator's plugin.ini was changed;";
  }
  if (c.place == Place::directory_in_place && !(GetFileAttributesW(beside.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    found += " the directory in the settings file's place was replaced;";
  if (!found.empty()) return failed(found.substr(1));
  return passed(std::string("dragged, keyed, wheeled and clicked values, the switch and the place read back at ") +
                "the next start and sounding as set; kept in the " +
                (c.place == Place::writable ? "file beside the plug-in" : "per-user file"));
}
