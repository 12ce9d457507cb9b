// Settings files that others use too: another writer of the same file, a
// program holding it at start or at quit, a per-user file that cannot be
// written, a portable install beside an installed one. What the user set here
// must be kept, and nothing the user did not set may be written over another's.
#include <windows.h>

#include <string>

#include "settings/slider_settings.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/screen_reader_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/checks/checks.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "ui/window_layout.h"

namespace {

struct SharedFiles {
  std::string folder;    // the plug-in's
  std::string dll;
  std::string beside;    // plugin.ini beside it
  std::string per_user;  // the per-user plugin.ini
};

// Values other than the defaults, EBS on.
std::string start_values() {
  return settings_text({{"bass", 40}, {"treb", 55}, {"preamp", 65}, {"bass_freq", 60}, {"treb_freq", 20},
                        {"vbass_freq", 30}, {"vbass_gain", 50}, {"vbass_enable", 1}, {"x", 0}, {"y", 0}});
}

// Holds a file for this process alone, as a backup or sync tool does.
HANDLE hold(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

DWORD WINAPI let_go_after_300_ms(void* file) {
  Sleep(300);
  CloseHandle(file);
  return 0;
}

// One session: init, then what happens while it runs, then quit and unload.
// The EBS switch is clicked when click_switch.
template <class During>
bool session(const SharedFiles& f, bool click_switch, During during, std::string& problem) {
  PluginInstance plugin;
  if (!plugin.load(f.dll, problem)) return false;
  plugin.start();
  plugin.pump();
  const HWND main = find_plugin_windows(plugin.parent).main;
  if (click_switch && !(main && click(main, toggle_box.left + 2, toggle_box.top + 2))) {
    problem = "the window did not answer";
    return false;
  }
  plugin.pump();
  during(plugin);
  plugin.unload();
  return true;
}

std::string another_writer(const SharedFiles& f) {
  write_file(f.beside, start_values());
  std::string problem, expected;
  if (!session(f, false,
               [&](PluginInstance&) {
                 // Another player sets Bass Freq to 100 and saves; this one changes nothing.
                 WritePrivateProfileStringA(settings_section, "bass_freq", "100", f.beside.c_str());
                 WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.beside.c_str());
                 expected = read_file(f.beside);
               },
               problem))
    return problem;
  if (stored_value(f.folder, "bass_freq") != 100)
    return "the other player's bass_freq 100 became " + std::to_string(stored_value(f.folder, "bass_freq"));
  return read_file(f.beside) == expected ? "" : "keys nobody changed here were written";
}

std::string held_at_start(const SharedFiles& f) {
  write_file(f.beside, start_values());
  const std::string before = read_file(f.beside);
  HANDLE lock = hold(f.beside);
  if (lock == INVALID_HANDLE_VALUE) return "cannot hold plugin.ini";
  std::string problem;
  PluginInstance plugin;
  if (!plugin.load(f.dll, problem)) return problem;
  plugin.start();
  CloseHandle(lock);  // free again long before quit
  plugin.pump();
  plugin.unload();
  if (read_file(f.beside) != before)
    return "the values read while the file was held were written over it: bass " +
           std::to_string(stored_value(f.folder, "bass")) + " (was 40)";
  return "";
}

std::string held_at_quit(const SharedFiles& f) {
  write_file(f.beside, start_values());
  std::string problem;
  HANDLE releaser = nullptr;
  if (!session(f, true,
               [&](PluginInstance&) {
                 HANDLE lock = hold(f.beside);
                 if (lock != INVALID_HANDLE_VALUE)
                   releaser = CreateThread(nullptr, 0, let_go_after_300_ms, lock, 0, nullptr);
               },
               problem))
    return problem;
  if (!releaser) return "cannot hold plugin.ini";
  WaitForSingleObject(releaser, INFINITE);
  CloseHandle(releaser);
  return stored_value(f.folder, "vbass_enable") == 0 ? "" : "the switch clicked before quit was not saved";
}

std::string read_only_per_user(const SharedFiles& f) {
  write_file(f.per_user, start_values());
  SetFileAttributesA(f.per_user.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string problem;
  const bool ran = session(f, true, [](PluginInstance&) {}, problem);
  SetFileAttributesA(f.per_user.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!ran) return problem;
  if (stored_value(f.folder, "vbass_enable") != 0) return "the switch clicked was saved nowhere";
  return stored_value(f.folder, "bass") == 40 ? "" : "the per-user values did not reach the file beside";
}

std::string portable_beside_installed(const SharedFiles& f) {
  write_file(f.beside, start_values());
  write_file(f.per_user, settings_text({{"bass", 10}, {"vbass_enable", 1}}));
  const std::string per_user_before = read_file(f.per_user);
  std::string problem;
  if (!session(f, true, [](PluginInstance&) {}, problem)) return problem;
  if (stored_value(f.folder, "vbass_enable") != 0) return "the portable install's own plugin.ini was not used";
  return read_file(f.per_user) == per_user_before ? "" : "the installed copy's per-user file was written";
}

// Other plug-ins' sections, size bytes of them: in a shared per-user file
// each profile write rewrites them all, which takes seconds.
std::string other_sections(size_t size) {
  std::string text;
  for (int section = 0; text.size() < size; ++section) {
    text += "[other_plugin_" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 32; ++key)
      text += "setting_" + std::to_string(key) + "=some value of another plug-in\r\n";
  }
  return text;
}

std::string quit_right_after_a_change(const SharedFiles& f) {
  CreateDirectoryA(f.beside.c_str(), nullptr);  // nothing can be written beside the plug-in
  const std::string others = other_sections(8 << 20);
  write_file(f.per_user, others + start_values());
  PluginInstance plugin;
  std::string problem;
  if (!plugin.load(f.dll, problem)) return problem;
  plugin.start();
  plugin.pump();
  HWND main = find_plugin_windows(plugin.parent).main;
  // Two sliders moved just before quit: its last save rewrites the file for each.
  const int positions[] = {20, 0, 100};
  if (!(main && set_slider(main, 1, positions[0]) && set_slider(main, 3, positions[2])))
    return "the window did not answer";
  plugin.quit();
  // A host may end as soon as quit returns: by then the save is written, whole.
  std::string wrong;
  const auto check_stored = [&](const char* when) {
    if (read_file(f.per_user).compare(0, others.size(), others) != 0)
      wrong += std::string("; ") + when + ", other plug-ins' sections changed";
    for (int i : {0, 2}) {
      const int expected = positions[i] * 100 / slider_travel;
      const char* key = slider_settings[i].key;
      const int stored = static_cast<int>(GetPrivateProfileIntA(settings_section, key, -1, f.per_user.c_str()));
      if (stored != expected) wrong += std::string("; ") + when + ", " + key + " " + std::to_string(stored);
    }
  };
  check_stored("once quit returned");
  // Init again at once: the window shows what that save wrote.
  plugin.start();
  plugin.pump();
  main = find_plugin_windows(plugin.parent).main;
  ReaderView view;
  const bool read = main && read_as_screen_reader(main, view);
  plugin.unload();
  if (!read) wrong += "; the window of the next init could not be read";
  for (int i : {0, 2}) {
    if (read && view.percent[i] != positions[i] * 100 / slider_travel)
      wrong += std::string("; the next init read ") + slider_settings[i].key + " " + std::to_string(view.percent[i]);
  }
  check_stored("after the next init");
  return wrong.empty() ? "" : wrong.substr(2);
}

struct SharedCase {
  const char* name;
  std::string (*run)(const SharedFiles& f);
};

const SharedCase shared_cases[] = {
    {"another player changes a key meanwhile", another_writer},
    {"plugin.ini held by another program at start", held_at_start},
    {"plugin.ini held by another program for a moment at quit", held_at_quit},
    {"per-user plugin.ini read-only", read_only_per_user},
    {"a portable install beside an installed one", portable_beside_installed},
    {"quit right after a change to an 8 MiB shared per-user file, then init again at once",
     quit_right_after_a_change},
};

}  // namespace

int shared_settings_count() { return sizeof shared_cases / sizeof shared_cases[0]; }
const char* shared_settings_name(int variant) { return shared_cases[variant].name; }

CheckResult check_shared_settings(ValidateContext& ctx) {
  const SharedCase& c = shared_cases[ctx.variant];
  const std::string name = "shared_" + std::to_string(ctx.variant);
  SharedFiles f;
  f.folder = ctx.folder(name);
  f.dll = ctx.copy_plugin(f.folder, "dsp_tesmar.dll");
  f.beside = f.folder + "\\plugin.ini";
  const std::string roaming = ctx.use_per_user_folder(name + "_user");
  CreateDirectoryA((roaming + "\\Winamp").c_str(), nullptr);
  CreateDirectoryA((roaming + "\\Winamp\\Plugins").c_str(), nullptr);
  f.per_user = roaming + "\\Winamp\\Plugins\\plugin.ini";
  const std::string problem = c.run(f);
  if (!problem.empty()) return failed(problem);
  return passed("what was set here kept, and nothing else written over the other's values");
}
