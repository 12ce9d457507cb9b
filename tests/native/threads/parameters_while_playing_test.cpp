// The window thread writes parameters while the playback thread processes
// blocks, with no lock between them. Under the thread sanitizer this shows that
// every shared value is written and read whole; in any build, the playback
// thread checks every block for what a torn or mixed-up read would leave.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"

namespace {
bool state_finite(const ProcessorState& s) {
  double values[sizeof s / sizeof(double)];
  static_assert(sizeof values == sizeof s, "the state is doubles only");
  std::memcpy(values, &s, sizeof s);
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}
}  // namespace

TEST(ParametersWhilePlaying, SlidersAndToggleMoveDuringPlayback) {
  constexpr int blocks = 400, frames = 576;
  std::memset(&processor_state, 0, sizeof processor_state);
  std::atomic<bool> playing{true};
  std::atomic<int> writes{0};
  std::atomic<int> writes_seen_by_playback{0};
  int bad_blocks = 0;
  std::string first_problem;

  // Input within a quarter of full scale and the pre-amp kept at 9 % or less:
  // whatever mix of old and new parameters a block sees, every lawful output
  // stays clear of the clamp (at most 1.8 x 0.53 of full scale). A torn value,
  // a not-a-number or an unstable filter would reach it.
  std::thread playback([&] {
    std::vector<short> block(frames * 2);
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < frames * 2; ++i) {
        block[i] = static_cast<short>((i * 7919 + b * 104729) % 16384 - 8192);
      }
      const int result = modify_samples(nullptr, block.data(), frames, 16, 2, 44100);
      std::string problem;
      if (result != frames) problem = "block returned " + std::to_string(result);
      for (int i = 0; i < frames * 2 && problem.empty(); ++i) {
        if (block[i] <= -32768 || block[i] >= 32767)
          problem = "sample " + std::to_string(i) + " reached the clamp: " + std::to_string(block[i]);
      }
      if (problem.empty() && !state_finite(processor_state)) problem = "the state is not finite";
      if (!problem.empty() && bad_blocks++ == 0) first_problem = "block " + std::to_string(b) + ": " + problem;
      writes_seen_by_playback = writes.load();
    }
    playing = false;
  });

  // The window thread: sliders dragged end to end and the toggle clicked, over and over.
  int step = 0;
  while (playing) {
    const int number = 1 + step % 7;
    const int percent = number == 5 ? step % 10 : (step * 37) % 101;
    set_tone_parameter(number, percent);
    if (step % 50 == 0) tone_parameters.vbass_enable.store(step / 50 % 2, std::memory_order_relaxed);
    ++step;
    writes.fetch_add(1, std::memory_order_relaxed);
  }
  playback.join();
  EXPECT_GT(writes_seen_by_playback.load(), 0) << "the writer never ran alongside playback";
  EXPECT_EQ(bad_blocks, 0) << first_problem;
}
