// The commands of dsp_host, the stand-in for the player.
#pragma once
#include <string>

#include "dsp/block_walk.h"

struct HostOptions {
  std::string command;
  std::string in;
  std::string out;
  std::string plugin;  // empty: dsp_tesmar.dll beside the program
  int block_frames = player_block_frames;
  bool realtime = false;
  unsigned seed = 1;
  bool quick = false;
  std::string check;  // validate only the row of this name
  bool list = false;  // name the rows of validate and what each proves
};

constexpr int exit_no_plugin = 1;  // the plug-in cannot be loaded
constexpr int exit_bad_input = 2;  // bad usage, input or output file
constexpr int exit_validation_failed = 3;
constexpr int exit_plugin_crashed = 4;

// Offline: every block through the module on this one thread.
int run_process(const HostOptions& options);
// Like a playing player: windows on this thread, blocks on a playback thread,
// "configure" and "quit" lines read from standard input.
int run_play(const HostOptions& options);
