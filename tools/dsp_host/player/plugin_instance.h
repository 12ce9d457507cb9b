// One instance of a DSP plug-in, loaded and driven the way the player does it:
// load, start (init), feed blocks, pump the window messages, configure, quit and
// unload. Every command and every validation check goes through this one object;
// the checks may load it with the object census in its import table.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host/dsp_records.h"

// Posted to the parent window (or the thread when there is none) to have the
// window thread call the module's configure function.
constexpr UINT configure_request = WM_APP + 1;

// dsp_tesmar.dll in the folder of this program.
std::string default_plugin_path();

enum class Census { off, counted };

class PluginInstance {
 public:
  PluginInstance() = default;
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  ~PluginInstance() { unload(); }

  // LoadLibrary, winampDSPGetHeader2, module 0 (and the census wrappers, before
  // anything of init runs). False with a reason, the library unloaded again, when
  // the file is no usable plug-in.
  bool load(const std::string& path, std::string& error, Census census = Census::off);
  // The same for a path in any script; errors name it in UTF-8.
  bool load(const wchar_t* path, std::string& error, Census census = Census::off);
  // Makes a hidden top-level window on this thread, like the player's main window,
  // and calls init under it. Returns init's result.
  int start();
  // Calls init under the host's own choice of parent (null, the desktop, ...),
  // which stays the host's to destroy.
  int start_under(HWND parent);
  void configure();
  // Dispatches every message waiting on this thread; configure requests posted to
  // the thread itself are answered here.
  void pump();
  // Calls quit when started.
  void quit();
  // Calls quit whether or not this instance started the module: hosts that race
  // their calls, or repeat them, do.
  void quit_anyway();
  // quit when started, FreeLibrary, and the parent window made by start().
  void unload();
  // FreeLibrary without quit, as a host that gave up waiting does; the parent stays.
  void abandon();

  // Hands one block to the module, as the player does.
  int process_block(short* samples, int frames, int bits_per_sample, int channels, int sample_rate);
  // Hands one block of any format to the module. The buffer holds room for
  // capacity_frames; the result is the frame count returned, bounded to that room.
  int process_block(unsigned char* block, int frames, int capacity_frames, int bits_per_sample, int channels,
                    int sample_rate);
  // Feeds 16-bit stereo in blocks whose sizes next_size chooses. Every result must be
  // the block's frame count, and nothing past the block may change.
  bool feed(const std::vector<short>& in, std::vector<short>& out, const std::function<int()>& next_size,
            std::string& problem, int* calls = nullptr);
  // Feeds 16-bit stereo in 576-frame blocks, in place, judging nothing.
  std::vector<short> play(const std::vector<short>& in);

  bool loaded() const { return library != nullptr; }
  bool started() const { return is_started; }
  // Forgets that init was called (a failed init gets no quit).
  void forget_start() { is_started = false; }

  HMODULE library = nullptr;
  DspModule* module = nullptr;
  HWND parent = nullptr;

 private:
  int call_init(HWND parent_window);
  DspHeader* header = nullptr;
  bool owns_parent = false;
  bool is_started = false;
};

// Loads the DLL, starts it, feeds the signal in 576-frame blocks, quits and unloads.
bool process_once(const std::string& dll, const std::vector<short>& in, std::vector<short>& out,
                  std::string& problem);
