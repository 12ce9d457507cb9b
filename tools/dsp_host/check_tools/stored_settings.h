// A plugin.ini whose every value differs from the defaults, and what a run left in it.
#pragma once
#include <string>

// Writes plugin.ini in folder: the window shown (or hidden), EBS on, and slider
// values other than the defaults, so a run that stores what it never read shows.
void write_shown_settings(const std::string& folder, bool shown = true);
// The first stored value that differs from what write_shown_settings wrote, as
// "vbass_enable 0, was 1"; the keys in skip (space separated) may differ. Empty
// when every other value is as written.
std::string settings_changed(const std::string& folder, const std::string& skip);
// The stored value of key, or missing when there is none.
int stored_value(const std::string& folder, const char* key, int missing = -999999);
