// A plug-in loaded with the object census in its import table, and the user's
// actions the reliability checks put it through.
#pragma once
#include <string>
#include <vector>

#include "tools/dsp_host/object_census.h"
#include "tools/dsp_host/plugin_host.h"

// LoadLibrary, then the census wrappers, before anything of init runs.
bool load_censused(const std::string& dll, LoadedPlugin& plugin, std::string& problem);

// quit, then FreeLibrary: the census taken after each.
void quit_and_unload(LoadedPlugin& plugin, Census& after_quit, Census& after_unload);

// Presses on the background and moves the window by it.
void drag_window(HWND main);
// Presses on slider number (1..7) near its start and drags its knob along the track.
void drag_slider(HWND main, int number);
// The close button: the window hides.
void press_close(HWND main);
// The about button, then a press on the panel, which hides it again.
void open_and_close_about(LoadedPlugin& plugin, HWND main);

// Writes plugin.ini beside the DLL: the window shown, EBS on, and slider values
// other than the defaults, so a run that stores what it never read shows.
void write_shown_settings(const std::string& folder);
// The first stored value that differs from what write_shown_settings wrote, as
// "vbass_enable 0, was 1"; the key of a slider the run moved may differ. Empty
// when every value is as written.
std::string settings_changed(const std::string& folder, const char* moved_key);

// Runs the 16-bit stereo signal through the module in 576-frame blocks.
std::vector<short> process_signal(LoadedPlugin& plugin, const std::vector<short>& in);
// Tones, noise and full-scale bursts, 16-bit stereo.
std::vector<short> reliability_signal(int frames);
