// Shared setup for the audio-path tests: every case has an instance of its
// own, from the zero state and the parameters that the default settings give.
#pragma once
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

inline ToneSettings default_settings_with_ebs(int vbass_enable) {
  ToneSettings s = default_tone_settings();
  s.vbass_enable = vbass_enable;
  return s;
}

// Every slider at one percentage.
inline ToneSettings all_sliders_at(int percent, int vbass_enable) {
  ToneSettings s{};
  for (int& p : s.percent) p = percent;
  s.vbass_enable = vbass_enable;
  return s;
}

// The state must match bit for bit, except that a treble stage may hold zero
// where the other holds a subnormal value (a block's end flushes it).
inline void expect_same_state(const ProcessorState& got, const ProcessorState& want) {
  ProcessorState a = got, b = want;
  for (int k = 0; k < 4; ++k) {
    const bool both_tiny = std::fabs(a.treb_lp[k]) < DBL_MIN && std::fabs(b.treb_lp[k]) < DBL_MIN;
    if (both_tiny) a.treb_lp[k] = b.treb_lp[k] = 0.0;
  }
  static_assert(sizeof a % sizeof(double) == 0, "the state is a row of doubles");
  double x[sizeof a / sizeof(double)], y[sizeof b / sizeof(double)];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (size_t k = 0; k < sizeof x / sizeof x[0]; ++k)
    EXPECT_EQ(std::memcmp(&x[k], &y[k], sizeof x[k]), 0) << "double " << k << " of the state: " << x[k] << " instead of " << y[k];
}

class ProcessorTest : public ::testing::Test {
 protected:
  ToneParameters parameters{};
  ProcessorState state{};

  void SetUp() override { apply_default_settings(0); }

  void apply_default_settings(int vbass_enable) {
    apply_tone_settings(parameters, default_settings_with_ebs(vbass_enable));
  }
  void reset_processor() { state = ProcessorState{}; }

  // Runs a whole interleaved stereo signal through the processor in blocks of
  // block_frames (0: one block).
  void process(std::vector<short>& samples, int block_frames = 0) {
    const int frames = static_cast<int>(samples.size() / 2);
    if (block_frames <= 0) block_frames = frames > 0 ? frames : 1;
    for_each_block(frames, block_frames, [&](int start, int n) {
      process_samples(parameters, state, samples.data() + 2 * start, n, 16, 2);
    });
  }
};
