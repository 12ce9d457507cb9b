// The profile file that keeps the settings, section "dsp_tesmar": plugin.ini
// beside the plug-in wherever that can be written. Where it cannot (a plug-in
// folder under Program Files, a read-only file, a directory in its place), the
// per-user plugin.ini that the player keeps its plug-ins' settings in takes
// the writes, and each key it holds over the file beside the plug-in, which
// stays the starting point. Paths are wide: a folder named in any script works.
#pragma once
#include <windows.h>

constexpr int settings_path_size = 260;
constexpr int per_user_settings_path_size = 520;

// Where one start of the windows keeps its settings.
struct SettingsLocation {
  // plugin.ini beside the plug-in; empty when its folder's name leaves no room
  // for it, and then no settings are read or written at all.
  wchar_t beside[settings_path_size];
  // The per-user plugin.ini when it takes the writes; else empty.
  wchar_t per_user[per_user_settings_path_size];
};

// The location in use, set by use_settings_location.
extern wchar_t settings_path[settings_path_size];
extern wchar_t per_user_settings_path[per_user_settings_path_size];

// Finds where the settings of the plug-in module live. It asks the loader and
// the shell and may touch the disk: call it outside every lock.
void locate_settings(HINSTANCE module, SettingsLocation& found);
// Makes found the location that reads and writes use.
void use_settings_location(const SettingsLocation& found);

// One profile read; the default when there is no usable path.
int read_setting(const char* key, int default_value);
// One profile write of the value as "%d"; false when it did not reach the file
// (so the caller can try again later). Nothing, and true, without a usable path.
bool write_setting(const char* key, int value);
