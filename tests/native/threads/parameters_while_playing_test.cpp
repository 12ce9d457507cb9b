// The window thread writes parameters while the playback thread processes
// blocks, with no lock between them. Under the thread sanitizer this shows that
// every shared value is written and read whole; in any build, the playback
// thread checks every block for what a torn or mixed-up read would leave.
//
// The two threads are made to overlap rather than hoped to: playback starts
// only after the writer's first writes and goes on until the writer has made a
// fixed number of writes while it ran, so a busy machine that starts one thread
// late only makes the test take longer (bounded by a deadline).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dsp/block_walk.h"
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

struct PlaybackResult {
  int blocks = 0;
  int writes_during_playback = 0;
  int bad_blocks = 0;
  std::string first_problem;
};

// Plays blocks while `write(step)` runs over and over on a second thread, until
// that thread has made writes_wanted writes during playback, at least
// min_blocks blocks have played, and some of them started after half of those
// writes; or until the deadline passes.
PlaybackResult play_while_writing(ToneParameters& parameters,
                                  const std::function<void(ToneParameters&, int)>& write) {
  constexpr int min_blocks = 400, late_blocks = 50, frames = player_block_frames, writes_wanted = 2000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  ProcessorState state{};
  std::atomic<bool> playing{true};
  std::atomic<int> writes{0};
  PlaybackResult r;

  std::thread writer([&] {
    for (int step = 0; playing.load(); ++step) {
      write(parameters, step);
      writes.fetch_add(1, std::memory_order_relaxed);
      if (step % 64 == 63) std::this_thread::yield();
    }
  });

  // Input within a quarter of full scale and the pre-amp kept at 9 % or less:
  // whatever mix of old and new parameters a block sees, every lawful output
  // stays clear of the clamp (at most 1.8 x 0.53 of full scale). A torn value,
  // a not-a-number or an unstable filter would reach it.
  while (writes.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  const int writes_at_start = writes.load();
  std::vector<short> block(frames * 2);
  int blocks_after_half = 0;
  for (int b = 0;; ++b) {
    const int written = writes.load() - writes_at_start;
    const bool enough = b >= min_blocks && written >= writes_wanted && blocks_after_half >= late_blocks;
    if (enough || std::chrono::steady_clock::now() >= deadline) {
      r.blocks = b;
      r.writes_during_playback = written;
      break;
    }
    if (written >= writes_wanted / 2) ++blocks_after_half;
    for (int i = 0; i < frames * 2; ++i) {
      block[i] = static_cast<short>((i * 7919 + b * 104729) % 16384 - 8192);
    }
    const int result = process_samples(parameters, state, block.data(), frames, 16, 2);
    std::string problem;
    if (result != frames) problem = "block returned " + std::to_string(result);
    for (int i = 0; i < frames * 2 && problem.empty(); ++i) {
      if (block[i] <= -32768 || block[i] >= 32767)
        problem = "sample " + std::to_string(i) + " reached the clamp: " + std::to_string(block[i]);
    }
    if (problem.empty() && !state_finite(state)) problem = "the state is not finite";
    if (!problem.empty() && r.bad_blocks++ == 0) r.first_problem = "block " + std::to_string(b) + ": " + problem;
  }
  playing = false;
  writer.join();
  return r;
}

// The window thread: sliders dragged end to end and the toggle clicked, over and over.
void move_sliders(ToneParameters& parameters, int step) {
  const int number = 1 + step % 7;
  const int percent = number == 5 ? step % 10 : (step * 37) % 101;
  set_tone_parameter(parameters, number, percent);
  if (step % 50 == 0) parameters.vbass_enable.store(step / 50 % 2, std::memory_order_relaxed);
}

// The instance both threads share, starting with every slider at 50 % and the
// pre-amp at 5 %.
class ParametersWhilePlaying : public ::testing::Test {
 protected:
  ToneParameters parameters{};
  void SetUp() override {
    for (int number = 1; number <= tone_parameter_count; ++number) set_tone_parameter(parameters, number, 50);
    set_tone_parameter(parameters, 5, 5);
  }
};
}  // namespace

TEST_F(ParametersWhilePlaying, SlidersAndToggleMoveDuringPlayback) {
  const PlaybackResult r = play_while_writing(parameters, move_sliders);
  EXPECT_GE(r.writes_during_playback, 2000) << "the writer did not run alongside playback in time";
  EXPECT_GE(r.blocks, 400);
  EXPECT_EQ(r.bad_blocks, 0) << r.first_problem;
}

// The checks above can fail: a writer that lets a not-a-number through from
// its thousandth write on is caught, since blocks still start after that.
TEST_F(ParametersWhilePlaying, NonFiniteParameterIsCaught) {
  const PlaybackResult r = play_while_writing(parameters, [](ToneParameters& p, int step) {
    move_sliders(p, step);
    if (step >= 1000) p.bass.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
  });
  EXPECT_GT(r.bad_blocks, 0) << "an injected not-a-number went unnoticed over " << r.blocks << " blocks";
}
