// A playback thread that feeds a plug-in blocks, as the player's does, while a
// check works the plug-in's window from the host's own thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "tools/dsp_host/player/plugin_instance.h"

// Longer than any block takes: a thread that plays nothing for this long hangs.
constexpr DWORD playback_stall_ms = 10000;

struct BackgroundPlayback {
  PluginInstance* plugin = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<long long> blocks{0};
  std::atomic<bool> failed{false};
  std::string problem;
  // The watch kept by playback_stalled, on the checking thread.
  long long blocks_seen = -1;
  DWORD blocks_seen_at = GetTickCount();
};

// Called now and then by the checking thread: true once no block has played for
// playback_stall_ms.
bool playback_stalled(BackgroundPlayback& playback);

// The thread's procedure (CreateThread with a BackgroundPlayback): feeds blocks
// of a test signal until stop, noting each block, or a failed one and why.
DWORD WINAPI background_playback(void* playback);
