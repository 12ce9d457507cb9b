// The groups of validation checks, one file each; validate_command.cpp runs
// them from its table in order.
#pragma once
#include <string>

// 100 load/init/quit/unload cycles without growth (validate_load_cycles.cpp).
void check_load_cycles(const std::string& source, int cycles);
// Any block split gives one output; other formats pass untouched (validate_blocks.cpp).
void check_blocks_and_formats(const std::string& source, int seconds);
// Pointer work during playback, then recovery (validate_window_stress.cpp).
void check_window_stress(const std::string& source, int seconds);
// Settings through the window and back (validate_settings.cpp).
void check_settings_round_trip(const std::string& source);
// Empty, garbage, extreme, missing, directory and read-only files (validate_settings.cpp).
void check_hostile_settings(const std::string& source);
// Overlong folders and module paths, a bare file name (validate_paths.cpp).
void check_paths(const std::string& source);
