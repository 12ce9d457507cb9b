/*
 * Runs a playback thread that feeds test-signal blocks to a plug-in and counts them until stop,
 * while the checking thread calls playback_stalled to see whether the count still grows.
 */
#include "tools/dsp_host/check_tools/background_playback.h"

#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/check_tools/test_signal.h"

DWORD WINAPI background_playback(void* arg) {
  auto* p = static_cast<BackgroundPlayback*>(arg);
  const std::vector<short> in = test_signal(44100, 3);
  std::vector<short> out;
  while (!p->stop) {
    if (!p->plugin->feed(
            in, out, [] { return player_block_frames; }, p->problem)) {
      // feed has already put the reason in problem.
      p->failed = true;
      return 0;
    }
    // playback_stalled only checks whether the count changed, so its growth matters, not its exact
    // size.
    p->blocks += 44100 / player_block_frames + 1;
    Sleep(5);  // fast, but leaving the window thread a processor
  }
  return 0;
}

bool playback_stalled(BackgroundPlayback& playback) {
  // The first call always resets, because blocks_seen starts at -1.
  if (playback.blocks != playback.blocks_seen) {
    playback.blocks_seen = playback.blocks;
    playback.blocks_seen_at = GetTickCount();
    return false;
  }
  return GetTickCount() - playback.blocks_seen_at > playback_stall_ms;
}
