/*
 * Checks that a plug-in's output does not depend on how its input is split into blocks, and that
 * blocks in formats it does not process, and a negative frame count, leave both the block and its
 * state alone. The split instance takes those foreign-format calls, and a final probe through both
 * instances shows whether they moved its state.
 */
#include "tools/dsp_host/validate_checks.h"

#include <string>
#include <vector>

#include "tools/dsp_host/validate_support.h"

// Two copies under different names are two independent instances, each starting
// from a zero processor state: one gets whole blocks, the other every awkward split.
void check_blocks_and_formats(const std::string& source, int seconds) {
  const std::string folder = make_folder("blocks");
  LoadedPlugin whole, split;
  std::string problem;
  if (!open_plugin(copy_plugin(source, folder, "whole.dll"), whole, problem) ||
      !open_plugin(copy_plugin(source, folder, "split.dll"), split, problem)) {
    report_check(false, "block sizes", problem);
    unload_plugin(whole);
    return;
  }
  const std::vector<short> in = test_signal(44100 * seconds + 123, random_state);
  std::vector<short> out_whole, out_split;
  // The split run takes these nine sizes first, in order, including an empty block and sizes
  // either side of 576, then random sizes below 5000; calls counts the blocks.
  const int sizes[] = {0, 1, 2, 3, 575, 576, 577, 4096, 32768};
  size_t next = 0;
  int calls = 0;
  // Frames are samples over 2: with 3 seconds the 132423 samples make one block of 66211 frames.
  bool ok = run_blocks(whole, in, out_whole, [&] { return static_cast<int>(in.size() / 2); }, problem) &&
            run_blocks(split, in, out_split,
                       [&] { return next < 9 ? sizes[next++] : random_below(5000); }, problem, &calls);
  if (ok && out_whole != out_split) {
    ok = false;
    problem = "split output differs from whole-block output by up to " +
              std::to_string(max_difference(out_whole, out_split, 0));
  }
  report_check(ok, "block sizes", ok ? std::to_string(in.size() / 2) + " frames in 1 block and in " +
                                           std::to_string(calls) + " blocks of 0 to 32768 frames: identical"
                                     : problem);

  // Formats the processor does not handle come back as they were, and leave its state alone.
  struct Format {
    int bits, channels;
  };
  const Format formats[] = {{8, 2}, {24, 2}, {32, 2}, {16, 1}, {16, 6}, {8, 1}};
  std::string untouched_figure;
  bool untouched = true;
  for (const Format& f : formats) {
    const int frames = 1000;
    // Frames times channels times bits over 8: 24-bit stereo takes 6000 bytes, 8-bit mono 1000.
    std::vector<unsigned char> bytes(static_cast<size_t>(frames) * f.channels * f.bits / 8);
    for (auto& b : bytes) b = static_cast<unsigned char>(next_random());
    const std::vector<unsigned char> original = bytes;
    const int result =
        modify_samples(split, reinterpret_cast<short*>(bytes.data()), frames, f.bits, f.channels, 44100);
    if (bytes != original || result != frames) {
      untouched = false;
      untouched_figure += " " + std::to_string(f.bits) + "-bit/" + std::to_string(f.channels) + "ch changed";
    }
  }
  std::vector<short> negative(64, 1234);
  // The result is not checked; the 64 samples must only come back unchanged.
  modify_samples(split, negative.data(), -5, 16, 2, 44100);
  if (negative != std::vector<short>(64, 1234)) {
    untouched = false;
    untouched_figure += " a negative frame count changed the block";
  }
  // Both instances have seen the same audio; the same probe must give the same result.
  const std::vector<short> probe = test_signal(8192, 99);
  std::vector<short> probe_whole, probe_split;
  // Whole and split saw the same audio, so here a difference can only come from the foreign-format
  // and negative-count calls made on split.
  if (run_blocks(whole, probe, probe_whole, [] { return 576; }, problem) &&
      run_blocks(split, probe, probe_split, [] { return 576; }, problem) && probe_whole != probe_split) {
    untouched = false;
    untouched_figure += " processor state changed";
  }
  report_check(untouched, "untouched formats",
               untouched ? "8/24/32-bit and 1/6-channel blocks and a negative count: unchanged, state kept"
                         : untouched_figure);
  close_plugin(split);
  close_plugin(whole);
}
