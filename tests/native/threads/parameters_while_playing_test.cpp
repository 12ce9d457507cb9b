// The window thread writes parameters while the playback thread processes
// blocks, with no lock between them. Run under the thread sanitizer this shows
// that every shared value is written and read whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"

TEST(ParametersWhilePlaying, SlidersAndToggleMoveDuringPlayback) {
  constexpr int blocks = 400, frames = 576;
  std::atomic<bool> playing{true};
  std::atomic<int> writes{0};

  std::thread playback([&] {
    std::vector<short> block(frames * 2);
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < frames * 2; ++i) {
        block[i] = static_cast<short>((i * 7919 + b * 104729) % 60000 - 30000);
      }
      ASSERT_EQ(modify_samples(nullptr, block.data(), frames, 16, 2, 44100), frames);
    }
    playing = false;
  });

  // The window thread: sliders dragged end to end and the toggle clicked, over and over.
  int step = 0;
  while (playing) {
    int number = 1 + step % 7;
    int percent = (step * 37) % 101;
    set_tone_parameter(number, percent);
    if (step % 50 == 0) {
      tone_parameters.vbass_enable.store(step / 50 % 2, std::memory_order_relaxed);
    }
    ++step;
    writes.fetch_add(1, std::memory_order_relaxed);
  }
  playback.join();
  EXPECT_GT(writes.load(), 0) << "the writer never ran alongside playback";

  // The parameters settle to the last values written, each one whole.
  set_tone_parameter(2, 100);
  EXPECT_EQ(tone_parameters.bass.load(), 7.0);
}
