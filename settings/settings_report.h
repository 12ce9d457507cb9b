// What went wrong with the settings file, told where a support person can
// look: a skinned plug-in has no console, so each problem becomes one line of
// debug output (a debug-output viewer shows it; under Wine, +debugstr). Each
// file's state is told once as it changes, never once per attempt.
#pragma once
#include <windows.h>

enum class SettingsState {
  fine,             // read or written as asked
  unreadable,       // could not be opened to read (held by another program, refused)
  write_refused,    // a write did not reach it
  fallback,         // refused for good: the settings go to the file beside the plug-in instead
  in_memory,        // refused for good, with nowhere else to go: kept in memory, retried
  path_too_long,    // the plug-in's folder leaves no room for the file's name
  lost,             // quit's last save gave up: what it could not write is lost
};

// Tells the new state of file (error as GetLastError gave it, or 0) when it
// differs from the last one told for that file. A file that turns fine after a
// problem is told too, so the log shows the problem ended.
void report_settings_state(const wchar_t* file, SettingsState state, DWORD error);

// Where the lines go: the debug output. A test may listen here instead.
extern void (*settings_report_line)(const wchar_t* line);

// Forgets what was told: a new start of the windows tells each problem afresh.
void forget_reported_settings_states();
