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

ReferenceParameters current_parameters() {
  const ToneParameters& t = tone_parameters;
  return {t.bass_freq, t.bass, t.treb_freq, t.treb, t.preamp, t.vbass_gain, t.vbass_phase_step,
          t.vbass_enable};
}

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

// The state must match bit for bit, except that a treble stage may hold zero
// where the reference holds a subnormal value.
void expect_same_state(const ProcessorState& got, const ProcessorState& want) {
  ProcessorState a = got, b = want;
  for (int k = 0; k < 4; ++k) {
    const bool both_tiny = std::fabs(a.treb_lp[k]) < DBL_MIN && std::fabs(b.treb_lp[k]) < DBL_MIN;
    if (both_tiny) a.treb_lp[k] = b.treb_lp[k] = 0.0;
  }
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

struct Signal {
  std::vector<short> input;
  std::vector<int> block_frames;  // cycled
  std::vector<int> ebs_per_block;  // cycled
};

void expect_match(const Signal& run) {
  reset_processor();
  ReferenceProcessor reference;
  std::vector<short> got = run.input, want = run.input;
  const int frames = static_cast<int>(run.input.size() / 2);
  size_t block = 0;
  for (int start = 0; start < frames; ++block) {
    int n = run.block_frames[block % run.block_frames.size()];
    if (n > frames - start) n = frames - start;
    tone_parameters.vbass_enable = run.ebs_per_block[block % run.ebs_per_block.size()];
    reference.process(current_parameters(), want.data() + 2 * start, n);
    modify_samples(nullptr, got.data() + 2 * start, n, 16, 2, rate);
    start += n;
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at sample " << first << ": " << got[first] << " instead of "
                           << want[first];
  expect_same_state(processor_state, reference.state);
}

using ReferenceMatch = ProcessorTest;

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
    for (double x : processor_state.treb_lp) EXPECT_NE(std::fpclassify(x), FP_SUBNORMAL);
  }
}

TEST_F(ReferenceMatch, SoftBassFadingIntoSilenceWithMaximumEbs) {
  // The level follows a slowly falling target here, so a flushed subnormal
  // bass state would change the level's steps and with it whole output values.
  for (int number = 1; number <= 7; ++number) set_tone_parameter(number, 100);
  Signal run;
  append_fading_bass(run.input, 3 * rate, 300.0);
  append_silence(run.input, 17 * rate);
  run.block_frames = {576};
  run.ebs_per_block = {1};
  expect_match(run);
}

TEST_F(ReferenceMatch, RandomSettingsBurstsSilencesAndSwitching) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(-20, 120);
    for (int number = 1; number <= 7; ++number) set_tone_parameter(number, percent(rng));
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
  }
}

TEST_F(ReferenceMatch, FullScaleSquareWithMaximumGains) {
  for (int number = 1; number <= 7; ++number) set_tone_parameter(number, 100);
  Signal run;
  for (int i = 0; i < 3 * rate; ++i) {
    const short v = (i / 400) % 2 ? -32768 : 32767;
    run.input.push_back(v);
    run.input.push_back(static_cast<short>(-v - 1));
  }
  append_silence(run.input, 2 * rate);
  run.block_frames = {64, 8192, 1};
  run.ebs_per_block = {1, 0};
  expect_match(run);
}

}  // namespace
