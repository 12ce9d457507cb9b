// Loading and driving a DSP plug-in the way the player does.
#pragma once
#include <windows.h>

#include <string>

#include "host/dsp_records.h"

struct LoadedPlugin {
  HMODULE library = nullptr;
  DspHeader* header = nullptr;
  DspModule* module = nullptr;
  HWND parent = nullptr;  // the hidden top-level window that owns the plug-in's windows
  bool started = false;
};

// Posted to the parent window (or the thread when there is none) to have the
// window thread call the module's configure function.
constexpr UINT configure_request = WM_APP + 1;

// dsp_tesmar.dll in the folder of this program.
std::string default_plugin_path();

// LoadLibrary, winampDSPGetHeader2, module 0. Returns false with a reason, the
// library unloaded again, when the file is no usable plug-in.
bool load_plugin(const std::string& path, LoadedPlugin& plugin, std::string& error);
// Creates the parent window, fills in the module's parent and instance, calls init.
// Returns init's result.
int start_plugin(LoadedPlugin& plugin);
// Calls quit (when started), frees the library and destroys the parent window.
void unload_plugin(LoadedPlugin& plugin);

// Dispatches every message waiting on this thread; configure requests posted to the
// thread itself are answered here.
void pump_messages(LoadedPlugin& plugin);

// The module's configure and modify-samples calls, made the way the player makes
// them (on a stack aligned to 4 bytes only, see misaligned_call.h).
void configure_plugin(LoadedPlugin& plugin);
int modify_samples(LoadedPlugin& plugin, short* samples, int frames, int bits_per_sample, int channels,
                   int sample_rate);

// Hands one block to the module. The buffer holds room for capacity_frames; the
// result is the frame count the module returns, bounded to that room.
int process_block(LoadedPlugin& plugin, unsigned char* block, int frames, int capacity_frames,
                  int bits_per_sample, int channels, int sample_rate);
