// Any block split gives one output; formats the processor does not handle pass
// untouched. Two copies under different names are two independent instances,
// each starting from a zero processor state.
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

bool open_pair(ValidateContext& ctx, const char* folder_name, PluginInstance& a, PluginInstance& b,
               std::string& problem) {
  const std::string folder = ctx.folder(folder_name);
  if (!a.load(ctx.copy_plugin(folder, "whole.dll"), problem) ||
      !b.load(ctx.copy_plugin(folder, "split.dll"), problem))
    return false;
  a.start();
  a.pump();
  b.start();
  b.pump();
  return true;
}

}  // namespace

// One instance gets whole blocks, the other every awkward split.
CheckResult check_block_sizes(ValidateContext& ctx) {
  PluginInstance whole, split;
  std::string problem;
  if (!open_pair(ctx, "blocks", whole, split, problem)) return failed(problem);
  const std::vector<short> in = test_signal(44100 * ctx.size + 123, ctx.random.next());
  std::vector<short> out_whole, out_split;
  const int sizes[] = {0, 1, 2, 3, 575, 576, 577, 4096, 32768};
  size_t next = 0;
  int calls = 0;
  if (!whole.feed(
          in, out_whole, [&] { return static_cast<int>(in.size() / 2); }, problem) ||
      !split.feed(
          in, out_split, [&] { return next < 9 ? sizes[next++] : ctx.random.below(5000); }, problem, &calls))
    return failed(problem);
  if (out_whole != out_split) {
    return failed("split output differs from whole-block output by up to " +
                  std::to_string(max_difference(out_whole, out_split, 0)));
  }
  return passed(std::to_string(in.size() / 2) + " frames in 1 block and in " + std::to_string(calls) +
                " blocks of 0 to 32768 frames: identical");
}

// Formats the processor does not handle come back as they were, and leave its state alone.
CheckResult check_untouched_formats(ValidateContext& ctx) {
  PluginInstance kept, worked;
  std::string problem;
  if (!open_pair(ctx, "formats", kept, worked, problem)) return failed(problem);
  struct Format {
    int bits, channels;
  };
  const Format formats[] = {{8, 2}, {24, 2}, {32, 2}, {16, 1}, {16, 6}, {8, 1}};
  std::string changed;
  const std::vector<short> warm = test_signal(22050, 3);
  std::vector<short> ignored;
  if (!kept.feed(
          warm, ignored, [] { return player_block_frames; }, problem) ||
      !worked.feed(
          warm, ignored, [] { return player_block_frames; }, problem))
    return failed(problem);
  for (const Format& f : formats) {
    const int frames = 1000;
    std::vector<unsigned char> bytes(static_cast<size_t>(frames) * f.channels * f.bits / 8);
    for (auto& b : bytes) b = static_cast<unsigned char>(ctx.random.next());
    const std::vector<unsigned char> original = bytes;
    const int result =
        worked.process_block(reinterpret_cast<short*>(bytes.data()), frames, f.bits, f.channels, 44100);
    if (bytes != original || result != frames)
      changed += " " + std::to_string(f.bits) + "-bit/" + std::to_string(f.channels) + "ch changed";
  }
  std::vector<short> negative(64, 1234);
  worked.process_block(negative.data(), -5, 16, 2, 44100);
  if (negative != std::vector<short>(64, 1234)) changed += " a negative frame count changed the block";
  // Both instances have seen the same 16-bit audio; the same probe must give the same result.
  const std::vector<short> probe = test_signal(8192, 99);
  std::vector<short> probe_kept, probe_worked;
  if (kept.feed(
          probe, probe_kept, [] { return player_block_frames; }, problem) &&
      worked.feed(
          probe, probe_worked, [] { return player_block_frames; }, problem) &&
      probe_kept != probe_worked)
    changed += " processor state changed";
  if (!changed.empty()) return failed(changed.substr(1));
  return passed("8/24/32-bit and 1/6-channel blocks and a negative count: unchanged, state kept");
}
