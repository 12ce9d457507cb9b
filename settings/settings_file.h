// The profile file that keeps the settings, section "dsp_tesmar": plugin.ini
// beside the plug-in wherever that can be written. Where it cannot (a plug-in
// folder under Program Files, a read-only file, a directory in its place), the
// per-user plugin.ini that the player keeps its plug-ins' settings in takes
// the writes, and each key it holds over the file beside the plug-in, which
// stays the starting point. Paths are wide: a folder named in any script works.
//
// Several programs may share one file (two players, another plug-in host), so
// a save writes only what this session changed, or what the file lacks: a key
// another program changed meanwhile stands. A file that could not be read at
// start is not a file without keys: its keys are never written unless the
// user changes them.
#pragma once
#include <windows.h>

constexpr int settings_path_size = 260;
constexpr int per_user_settings_path_size = 520;

// How long the start waits for a file another program holds for a moment.
constexpr DWORD settings_read_wait_ms = 1000;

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
// Makes found the location that reads and writes use, and starts a session:
// nothing is known yet of what the files hold.
void use_settings_location(const SettingsLocation& found);

// One profile read; the default when there is no usable path, no such key or a
// file that stayed unreadable (held, refused) for settings_read_wait_ms.
int read_setting(const char* key, int default_value);
// Saves the value when it differs from what the file held when it was read or
// last saved, or when the file lacks the key; leaves the file alone otherwise.
// False when a write did not reach the file (so the caller can try again).
// Nothing, and true, without a usable path.
bool save_setting(const char* key, int value);
// One profile write of the value as "%d" whatever the file holds: the user's
// own act ("gui" as the window is shown or closed). False when refused.
bool write_setting(const char* key, int value);

// After a refused save: how long to wait before the next try. One second at
// first, longer while the file keeps refusing; one second again after a save
// gets through.
DWORD settings_retry_delay_ms();

// How long the last save, at quit, keeps trying a file that refuses it: quit
// still answers within a second.
constexpr DWORD settings_last_save_ms = 700;
// Tells that the values not yet written are lost (the last save gave up).
void report_settings_lost();
