#pragma once

// The player hands the plug-in this many frames per call; the tools, tests and
// benchmarks walk their signals in the same steps so they see what it sees.
constexpr int player_block_frames = 576;

// Calls fn(start, count) for consecutive blocks of block_frames covering
// [0, frames); the last block is shorter when block_frames does not divide frames.
template <typename Count, typename Fn>
void for_each_block(Count frames, Count block_frames, Fn fn) {
  for (Count start = 0; start < frames; start += block_frames)
    fn(start, frames - start < block_frames ? frames - start : block_frames);
}
