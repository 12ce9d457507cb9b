#include "tools/dsp_host/player/host_commands.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/player/signal_level.h"
#include "tools/dsp_host/player/wav_file.h"

namespace {

// Playback as the player's output thread does it: block after block, in place.
struct Playback {
  PluginInstance* plugin = nullptr;
  const WavFile* wav = nullptr;
  int block_frames = player_block_frames;
  bool realtime = false;
  bool pump = false;  // on the window thread itself: dispatch messages between blocks
  std::vector<unsigned char> output;
};

// Set by a "quit" line; read by the playback loop. Module-wide, because the reader
// thread may outlive the command that started it.
std::atomic<bool> stop_requested{false};
HWND command_window = nullptr;
DWORD command_thread = 0;

void report(const std::string& problem) { std::fprintf(stderr, "dsp_host: %s\n", problem.c_str()); }

long long ticks_now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

void play_blocks(Playback& p) {
  const WavFile& wav = *p.wav;
  const int align = wav.block_align;
  const int capacity = p.block_frames * 2;  // room for a plug-in that lengthens a block
  std::vector<unsigned char> block(static_cast<size_t>(capacity) * align);
  const long long total = wav.frame_count();
  p.output.reserve(wav.data.size());
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const long long start = ticks_now();

  long long done = 0;
  while (done < total && !stop_requested) {
    const int frames = static_cast<int>(std::min<long long>(p.block_frames, total - done));
    std::memcpy(block.data(), &wav.data[done * align], static_cast<size_t>(frames) * align);
    const int played = p.plugin->process_block(block.data(), frames, capacity, wav.bits_per_sample,
                                               wav.channels, wav.sample_rate);
    p.output.insert(p.output.end(), block.data(), block.data() + static_cast<size_t>(played) * align);
    done += frames;
    if (p.pump) p.plugin->pump();
    if (p.realtime) {
      const double due = static_cast<double>(done) / wav.sample_rate;
      const double now = static_cast<double>(ticks_now() - start) / frequency.QuadPart;
      if (due > now) Sleep(static_cast<DWORD>((due - now) * 1000.0));
    }
  }
  // Bytes after the last whole frame belong to no block; they pass unchanged.
  if (done == total) {
    p.output.insert(p.output.end(), wav.data.begin() + total * align, wav.data.end());
  }
}

// Reads input, opens the output and loads the plug-in; 0 or the exit code.
int prepare(const HostOptions& o, WavFile& wav, WavOutput& out, PluginInstance& plugin) {
  std::string error;
  if (!read_wav(o.in, wav, error) || !begin_wav_output(o.out, o.in, out, error)) {
    report(error);
    return exit_bad_input;
  }
  const std::string path = o.plugin.empty() ? default_plugin_path() : o.plugin;
  if (!plugin.load(path, error)) {
    abandon_wav_output(out);
    report(error);
    return exit_no_plugin;
  }
  const int result = plugin.start();
  if (result != 0) {
    // A failed init gets no quit, as with the player.
    plugin.forget_start();
    plugin.unload();
    abandon_wav_output(out);
    report(path + ": the plug-in's init returned " + std::to_string(result));
    return exit_no_plugin;
  }
  return 0;
}

int finish(const HostOptions& o, const WavFile& wav, WavOutput& out, const Playback& p) {
  std::string error;
  if (!finish_wav_output(out, wav.format, p.output, error)) {
    report(error);
    return exit_bad_input;
  }
  const SignalLevel in = measure_level(wav.data, wav.bits_per_sample, wav.block_align);
  const SignalLevel result = measure_level(p.output, wav.bits_per_sample, wav.block_align);
  const long long frames_out = static_cast<long long>(p.output.size() / wav.block_align);
  std::printf(
      "%s -> %s: %lld frames in, %lld out (%d ch, %d-bit, %d Hz); peak in %s, out %s; "
      "RMS in %s, out %s\n",
      o.in.c_str(), o.out.c_str(), wav.frame_count(), frames_out, wav.channels, wav.bits_per_sample,
      wav.sample_rate, decibels(in.peak).c_str(), decibels(result.peak).c_str(), decibels(in.rms).c_str(),
      decibels(result.rms).c_str());
  return 0;
}

void handle_command(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  line.erase(0, line.find_first_not_of(" \t"));
  if (line == "configure") {
    if (command_window) {
      PostMessageA(command_window, configure_request, 0, 0);
    } else {
      PostThreadMessageA(command_thread, configure_request, 0, 0);
    }
  } else if (line == "quit") {
    stop_requested = true;
  } else if (line == "exit") {
    // Ends the process at once without quit, as a host that crashes or that the
    // system closes does: what the plug-in keeps must already be on disk.
    std::fflush(nullptr);
    ExitProcess(3);
  } else if (!line.empty()) {
    report("unknown command '" + line + "' (configure, quit, exit)");
  }
}

// Standard input may be a terminal, a pipe or closed; its end only ends the reading.
DWORD WINAPI read_commands(void*) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!input || input == INVALID_HANDLE_VALUE) return 0;
  std::string line;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    for (DWORD i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        handle_command(line);
        line.clear();
      } else {
        line += buffer[i];
      }
    }
  }
  if (!line.empty()) handle_command(line);
  return 0;
}

DWORD WINAPI playback_thread(void* arg) {
  play_blocks(*static_cast<Playback*>(arg));
  return 0;
}

Playback playback_of(const HostOptions& o, const WavFile& wav, PluginInstance& plugin) {
  Playback p;
  p.plugin = &plugin;
  p.wav = &wav;
  p.block_frames = o.block_frames;
  return p;
}

}  // namespace

int run_process(const HostOptions& o) {
  WavFile wav;
  WavOutput out;
  PluginInstance plugin;
  if (const int code = prepare(o, wav, out, plugin)) return code;
  Playback p = playback_of(o, wav, plugin);
  p.pump = true;
  play_blocks(p);
  plugin.pump();
  plugin.unload();
  return finish(o, wav, out, p);
}

int run_play(const HostOptions& o) {
  WavFile wav;
  WavOutput out;
  PluginInstance plugin;
  if (const int code = prepare(o, wav, out, plugin)) return code;
  Playback p = playback_of(o, wav, plugin);
  p.realtime = o.realtime;

  command_window = plugin.parent;
  command_thread = GetCurrentThreadId();
  HANDLE reader = CreateThread(nullptr, 0, read_commands, nullptr, 0, nullptr);
  if (reader) CloseHandle(reader);
  HANDLE playback = CreateThread(nullptr, 0, playback_thread, &p, 0, nullptr);
  if (!playback) {
    play_blocks(p);  // no second thread to be had: play on this one
  } else {
    while (MsgWaitForMultipleObjects(1, &playback, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      plugin.pump();
    }
    CloseHandle(playback);
  }
  plugin.pump();
  command_window = nullptr;
  plugin.unload();
  return finish(o, wav, out, p);
}
