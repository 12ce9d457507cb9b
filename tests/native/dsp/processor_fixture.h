// Shared setup for the audio-path tests: every case starts from the zero
// state and the parameters that the default settings give.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

inline void apply_default_settings(int vbass_enable) {
  for (int number = 1; number <= 7; ++number)
    set_tone_parameter(number, slider_settings[number - 1].default_percent);
  tone_parameters.vbass_enable.store(vbass_enable);
}

inline void reset_processor() { std::memset(&processor_state, 0, sizeof processor_state); }

// Runs a whole interleaved stereo signal through the processor in blocks of
// block_frames (0: one block).
inline void process(std::vector<short>& samples, int block_frames = 0) {
  const int frames = static_cast<int>(samples.size() / 2);
  if (block_frames <= 0) block_frames = frames > 0 ? frames : 1;
  for (int start = 0; start < frames; start += block_frames) {
    const int n = frames - start < block_frames ? frames - start : block_frames;
    modify_samples(nullptr, samples.data() + 2 * start, n, 16, 2, 44100);
  }
}

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_default_settings(0);
    reset_processor();
  }
  void TearDown() override {
    apply_default_settings(0);
    reset_processor();
  }
};
