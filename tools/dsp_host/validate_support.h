// What the validation checks share: their PASS/FAIL lines, random choices, the
// scratch folder that holds the plug-in's copies, and running audio through a
// loaded plug-in.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/dsp_host/plugin_host.h"

extern int failures;          // checks failed so far
extern unsigned random_state;  // the seed, then the state of next_random

unsigned next_random();
int random_below(int n);

// Prints one PASS or FAIL line with the figure and the time since the last one.
void report_check(bool pass, const std::string& name, const std::string& figure);
void start_check_clock();

// --- scratch folder: every copy of the plug-in lives below scratch_root --------
extern std::string scratch_root;
std::string make_folder(const std::string& name);
std::string copy_plugin(const std::string& source, const std::string& folder, const std::string& name);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
std::wstring widen(const std::string& text);
void remove_tree(const std::string& path);
// True, with its path in where, when a plugin.ini lies anywhere below folder.
bool settings_file_below(const std::string& folder, std::string& where);

// --- audio -----------------------------------------------------------------------
// Bass tones, noise, silence and full-scale bursts in turn, 16-bit stereo.
std::vector<short> test_signal(int frames, unsigned seed);
// Runs the signal through the module in blocks whose sizes next_size chooses. Every
// result must be the block's frame count, and nothing past the block may change.
bool run_blocks(LoadedPlugin& plugin, const std::vector<short>& in, std::vector<short>& out,
                const std::function<int()>& next_size, std::string& problem, int* calls = nullptr);
bool open_plugin(const std::string& dll, LoadedPlugin& plugin, std::string& problem);
void close_plugin(LoadedPlugin& plugin);
// Loads the DLL, processes the signal in 576-frame blocks, quits and unloads.
bool process_once(const std::string& dll, const std::vector<short>& in, std::vector<short>& out,
                  std::string& problem);
int max_difference(const std::vector<short>& a, const std::vector<short>& b, size_t from);
// A plugin.ini with these keys of section dsp_tesmar.
std::string settings_text(const std::vector<std::pair<std::string, int>>& values);
