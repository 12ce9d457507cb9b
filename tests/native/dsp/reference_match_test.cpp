// The processor's fast paths (paired arithmetic, settled silence, flushed
// treble tails) against the plain reference loop on a corpus of inputs: every
// output sample must be identical.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "processor_fixture.h"
#include "reference_processor.h"

namespace {

constexpr int rate = 44100;

void append_noise(std::vector<short>& s, int frames, int amplitude, std::mt19937& rng) {
  std::uniform_int_distribution<int> dist(-amplitude - 1, amplitude);
  for (int i = 0; i < 2 * frames; ++i) s.push_back(static_cast<short>(dist(rng)));
}

void append_silence(std::vector<short>& s, int frames) { s.insert(s.end(), 2 * static_cast<size_t>(frames), 0); }

// A 50 Hz tone whose amplitude falls linearly from `amplitude` to nothing.
void append_fading_bass(std::vector<short>& s, int frames, double amplitude) {
  for (int i = 0; i < frames; ++i) {
    const double envelope = amplitude * (1.0 - static_cast<double>(i) / frames);
    const short v = static_cast<short>(envelope * std::sin(i * 2.0 * M_PI * 50.0 / rate));
    s.push_back(v);
    s.push_back(v);
  }
}

// A square of about 55 Hz between the extremes, the channels in opposite phase.
void append_full_scale_square(std::vector<short>& s, int frames) {
  for (int i = 0; i < frames; ++i) {
    const short v = (i / 400) % 2 ? -32768 : 32767;
    s.push_back(v);
    s.push_back(static_cast<short>(-v - 1));
  }
}

struct Signal {
  std::vector<short> input;
  std::vector<int> block_frames;  // cycled
  std::vector<int> ebs_per_block;  // cycled
};

// Runs the signal through the processor (16-bit, or float channels holding the
// same samples over 32768) and the reference in the same blocks.
class ReferenceMatch : public ProcessorTest {
 protected:
  void expect_match(const Signal& run) {
    reset_processor();
    ReferenceProcessor reference;
    std::vector<short> got = run.input, want = run.input;
    for_each_block(run, [&](int start, int n) {
      reference.process(parameters, want.data() + 2 * start, n);
      process_samples(parameters, state, got.data() + 2 * start, n, 16, 2);
    });
    expect_same_samples(got, want);
    expect_same_state(state, reference.state);
  }

  void expect_float_match(const Signal& run) {
    reset_processor();
    ReferenceProcessor reference;
    const size_t frames = run.input.size() / 2;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
      left[i] = run.input[2 * i] / 32768.0f;
      right[i] = run.input[2 * i + 1] / 32768.0f;
    }
    std::vector<float> got_left(frames), got_right(frames), want_left(frames), want_right(frames);
    for_each_block(run, [&](int start, int n) {
      reference.process(parameters, &left[start], &right[start], &want_left[start], &want_right[start], n);
      process_float(parameters, state, &left[start], &right[start], &got_left[start], &got_right[start], n);
    });
    // Equal values: settled silence is written as +0 where the arithmetic may
    // give −0, the same sample to any host.
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < frames; ++i)
      if ((got_left[i] != want_left[i] || got_right[i] != want_right[i]) && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "frames differing in the float path, first " << first << ": "
                             << got_left[first] << ", " << got_right[first] << " instead of "
                             << want_left[first] << ", " << want_right[first];
    expect_same_state(state, reference.state);
  }

  template <typename Body>
  void for_each_block(const Signal& run, Body body) {
    const int frames = static_cast<int>(run.input.size() / 2);
    size_t block = 0;
    for (int start = 0; start < frames; ++block) {
      int n = run.block_frames[block % run.block_frames.size()];
      if (n > frames - start) n = frames - start;
      parameters.vbass_enable = run.ebs_per_block[block % run.ebs_per_block.size()];
      body(start, n);
      start += n;
    }
  }

  static void expect_same_samples(const std::vector<short>& got, const std::vector<short>& want) {
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at sample " << first << ": " << got[first] << " instead of "
                             << want[first];
  }
};

TEST_F(ReferenceMatch, LoudNoiseThenLongSilence) {
  std::mt19937 rng(1);
  Signal run;
  append_noise(run.input, 10 * rate, 32767, rng);
  append_silence(run.input, 60 * rate);
  run.block_frames = {576};
  for (int ebs : {0, 1}) {
    SCOPED_TRACE(ebs);
    run.ebs_per_block = {ebs};
    const unsigned long long skipped_before = silent_frames_skipped;
    expect_match(run);
    // Settling takes about a second of silence; the rest is passed over.
    EXPECT_GT(silent_frames_skipped - skipped_before, 58ull * rate);
    for (double x : state.treb_lp) EXPECT_NE(std::fpclassify(x), FP_SUBNORMAL);
    if (ebs == 0) continue;  // the float path's silence, once: the reference is slow here
    const unsigned long long float_skipped_before = silent_frames_skipped;
    expect_float_match(run);
    EXPECT_GT(silent_frames_skipped - float_skipped_before, 58ull * rate);
  }
}

TEST_F(ReferenceMatch, SoftBassFadingIntoSilenceWithMaximumEbs) {
  // The level follows a slowly falling target here, so a flushed subnormal
  // bass state would change the level's steps and with it whole output values.
  apply_tone_settings(parameters, all_sliders_at(100, 1));
  Signal run;
  append_fading_bass(run.input, 3 * rate, 300.0);
  append_silence(run.input, 17 * rate);
  run.block_frames = {576};
  run.ebs_per_block = {1};
  expect_match(run);
  expect_float_match(run);
}

TEST_F(ReferenceMatch, RandomSettingsBurstsSilencesAndSwitching) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(-20, 120);
    for (int number = 1; number <= 7; ++number) set_tone_parameter(parameters, number, percent(rng));
    Signal run;
    for (int part = 0; part < 4; ++part) {
      append_noise(run.input, std::uniform_int_distribution<int>(1, rate)(rng),
                   std::uniform_int_distribution<int>(1, 32767)(rng), rng);
      append_fading_bass(run.input, rate / 2, std::uniform_real_distribution<double>(10, 20000)(rng));
      append_silence(run.input, std::uniform_int_distribution<int>(rate / 2, 3 * rate)(rng));
      // Single clicks in silence that may already have settled.
      for (int click = 0; click < 3; ++click) {
        append_silence(run.input, std::uniform_int_distribution<int>(1, rate)(rng));
        run.input.push_back(static_cast<short>(std::uniform_int_distribution<int>(-3, 3)(rng)));
        run.input.push_back(0);
      }
    }
    std::uniform_int_distribution<int> block(1, 2000);
    for (int i = 0; i < 50; ++i) run.block_frames.push_back(block(rng));
    for (int i = 0; i < 7; ++i) run.ebs_per_block.push_back(i % 3 != 0);
    expect_match(run);
    expect_float_match(run);
  }
}

TEST_F(ReferenceMatch, FullScaleSquareWithMaximumGains) {
  apply_tone_settings(parameters, all_sliders_at(100, 1));
  Signal run;
  append_full_scale_square(run.input, 3 * rate);
  append_silence(run.input, 2 * rate);
  run.block_frames = {64, 8192, 1};
  run.ebs_per_block = {1, 0};
  expect_match(run);
  expect_float_match(run);
}

// Loud low notes drive the bass term into both its limits; a stored bass far
// above the slider's top holds the smoother at its ceiling; a full-scale square
// takes the treble term past its ceiling. A long negative offset holds the bass
// term at its lower limit until the level, falling, reaches its target and
// stays there: at 17 % that limit times 0.6 lies just below the target, so a
// level at the target must not be taken for one above it. An oscillator step of a quarter of the
// wrap lands the phase exactly on the wrap value, in the arithmetic and in
// settled silence alike. Each case names what it reaches.
TEST_F(ReferenceMatch, SignalsThatReachEveryLimit) {
  enum Shape { fading_bass, full_scale_square, negative_offset };
  const struct {
    const char* reaches;
    int bass_percent, treb_percent, preamp_percent;
    Shape shape;
    double amplitude;  // of a fading 50 Hz tone, or the offset
    bool quarter_wrap_step;
  } cases[] = {
      {"both bass limits", 100, 47, 70, fading_bass, 30000.0, false},
      {"the lower bass limit, the level held at its target", 17, 47, 70, negative_offset, 30000.0, false},
      {"the smoother's ceiling", 300, 47, 70, fading_bass, 30000.0, false},
      {"the smoother's ceiling with the bass limit above one", 500, 0, 10, fading_bass, 32000.0, false},
      {"the treble ceiling", 25, 100, 10, full_scale_square, 0.0, false},
      {"the wrap value, stepping and skipping", 100, 47, 70, fading_bass, 3000.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reaches);
    apply_default_settings(1);
    set_tone_parameter(parameters, 2, c.bass_percent);
    set_tone_parameter(parameters, 4, c.treb_percent);
    set_tone_parameter(parameters, 5, c.preamp_percent);
    if (c.quarter_wrap_step) parameters.vbass_phase_step = 6.28318 / 4;
    Signal run;
    if (c.shape == fading_bass) append_fading_bass(run.input, rate / 2, c.amplitude);
    if (c.shape == full_scale_square) append_full_scale_square(run.input, rate / 2);
    if (c.shape == negative_offset) run.input.insert(run.input.end(), 2 * 3 * rate / 2, static_cast<short>(-c.amplitude));
    append_silence(run.input, 3 * rate / 2);
    run.block_frames = {576, 100};
    run.ebs_per_block = {1, 1, 0};
    expect_match(run);
    expect_float_match(run);
  }
}

// The DLL's entry works on the module-wide parameters (still at their load
// values here: no test of this program writes them) and state, at any rate.
TEST(ModuleWideInstance, DllEntryProcessesItAtAnyRate) {
  std::mt19937 rng(4);
  std::vector<short> input;
  append_noise(input, 20000, 20000, rng);
  for (int sample_rate : {44100, 8000}) {
    SCOPED_TRACE(sample_rate);
    processor_state = ProcessorState{};
    ReferenceProcessor reference;
    std::vector<short> got = input, want = input;
    reference.process(tone_parameters, want.data(), 20000);
    EXPECT_EQ(modify_samples(nullptr, got.data(), 20000, 16, 2, sample_rate), 20000);
    EXPECT_EQ(got, want);
    expect_same_state(processor_state, reference.state);
  }
  processor_state = ProcessorState{};
}

}  // namespace
