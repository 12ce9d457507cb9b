#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/phase_cosine.h"
#include "processor_fixture.h"

namespace {

std::vector<short> constant(int frames, short value) {
  return std::vector<short>(2 * static_cast<size_t>(frames), value);
}

std::vector<short> noise(int frames, unsigned seed, int amplitude = 32767) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(-amplitude - 1, amplitude);
  std::vector<short> s(2 * static_cast<size_t>(frames));
  for (short& x : s) x = static_cast<short>(dist(rng));
  return s;
}

// A full-scale square wave at a bass frequency, the same on both channels.
std::vector<short> bass_square(int frames, int period_frames) {
  std::vector<short> s(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = (i / (period_frames / 2)) % 2 ? -32768 : 32767;
  return s;
}

using SampleProcessor = ProcessorTest;

TEST_F(SampleProcessor, ConstantInputSettlesThroughTheLowBandWithTruncation) {
  for (short in : {1000, -1000}) {
    SCOPED_TRACE(in);
    reset_processor();
    std::vector<short> s = constant(20000, in);
    process(s);
    const short expected = in > 0 ? 1633 : -1633;
    for (int i = 19000; i < 20000; ++i) {
      ASSERT_EQ(s[2 * i], expected) << "frame " << i;
      ASSERT_EQ(s[2 * i + 1], expected) << "frame " << i;
    }
  }
}

TEST_F(SampleProcessor, ImpulseComesOutThroughTheHighBandOnItsOwnIndex) {
  // The shared delay line holds three entries of the interleaved stream:
  // index 0 is delayed by two frames, index 1 by one.
  struct Case {
    int in_index, out_frame;
  };
  for (const Case c : {Case{0, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.in_index);
    reset_processor();
    std::vector<short> s = constant(8, 0);
    s[c.in_index] = 16384;
    process(s);
    EXPECT_EQ(s[2 * c.out_frame + c.in_index], 17747);
  }
}

TEST_F(SampleProcessor, SilenceFromTheZeroStateStaysExactSilence) {
  for (int ebs : {0, 1}) {
    SCOPED_TRACE(ebs);
    apply_default_settings(ebs);
    reset_processor();
    std::vector<short> s = constant(44100, 0);
    process(s, 576);
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
  }
}

TEST_F(SampleProcessor, FullScaleWithMaximumGainsClipsAtBothEnds) {
  apply_tone_settings(parameters, all_sliders_at(100, 0));
  for (int ebs : {0, 1}) {
    SCOPED_TRACE(ebs);
    parameters.vbass_enable = ebs;
    reset_processor();
    std::vector<short> s = bass_square(44100, 1000);
    process(s);
    int highest = 0, lowest = 0;
    for (short x : s) {
      highest = std::max<int>(highest, x);
      lowest = std::min<int>(lowest, x);
    }
    EXPECT_EQ(highest, 32767);
    EXPECT_EQ(lowest, -32768);
  }
}

TEST_F(SampleProcessor, ProductsBeyondTheIntegerRangeClampToTheirSign) {
  // A stored pre-amp far beyond the slider drives the settled low band to
  // about 2.3e9 before conversion; wrapping through int would flip the sign.
  set_tone_parameter(parameters, 5, 100000000);
  for (short in : {1000, -1000}) {
    SCOPED_TRACE(in);
    reset_processor();
    std::vector<short> s = constant(20000, in);
    process(s);
    EXPECT_EQ(s[2 * 19999], in > 0 ? 32767 : -32768);
    EXPECT_EQ(s[2 * 19999 + 1], in > 0 ? 32767 : -32768);
  }
}

TEST_F(SampleProcessor, PhaseWrapsByExactlyTheWrapConstant) {
  parameters.vbass_enable = 1;
  const double step = parameters.vbass_phase_step;
  struct Case {
    double start, step, after;
  };
  const Case cases[] = {
      {1.0, step, 1.0 + step},                 // no wrap
      {6.28318 - 0.5, 0.5, 0.0},               // lands exactly on the wrap value
      {6.28, step, (6.28 + step) - 6.28318},   // steps past it
      {7.0, step, (7.0 + step) - 6.28318},     // wraps once only, even if still above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    reset_processor();
    state.vbass_phase = c.start;
    parameters.vbass_phase_step = c.step;
    std::vector<short> s = constant(1, 0);
    process(s);
    EXPECT_EQ(state.vbass_phase, c.after);
    EXPECT_EQ(state.vbass_osc, phase_cosine(c.start));
  }
}

TEST_F(SampleProcessor, EbsOffFreezesTheOscillatorAndLevel) {
  state.vbass_phase = 2.0;
  state.vbass_osc = 0.25;
  state.vbass_level[0] = 0.125;
  state.vbass_level[1] = -0.5;
  std::vector<short> s = noise(1000, 3);
  process(s);
  EXPECT_EQ(state.vbass_phase, 2.0);
  EXPECT_EQ(state.vbass_osc, 0.25);
  EXPECT_EQ(state.vbass_level[0], 0.125);
  EXPECT_EQ(state.vbass_level[1], -0.5);
}

TEST_F(SampleProcessor, EbsLevelFallsLinearlyAfterALoudBassPassage) {
  apply_default_settings(1);
  std::vector<short> loud = bass_square(44100, 1000);
  process(loud);
  const double peak = state.vbass_level[0];
  ASSERT_GT(peak, 0.03);

  // Once the bass term has died away the level falls by 1e-6 per frame in
  // both slots, and the tone's amplitude with it.
  std::vector<short> quiet = constant(2000, 0);
  process(quiet);  // let the bass term die away
  double level[2] = {state.vbass_level[0], state.vbass_level[1]};
  ASSERT_LT(level[0], peak);
  ASSERT_GT(level[0], peak - 0.0025);
  std::vector<short> tail = constant(1, 0);
  for (int i = 0; i < 20000; ++i) {
    tail[0] = tail[1] = 0;
    process(tail);
    for (int j = 0; j < 2; ++j) {
      ASSERT_EQ(state.vbass_level[j], level[j] - 0.000001) << "frame " << i;
      level[j] = state.vbass_level[j];
    }
  }

  // The tone at the EBS frequency: peaks of consecutive periods shrink by
  // 1e-6 x vbass_gain x G x 32767 per frame.
  const int period = static_cast<int>(44100 / 46.8) + 1;
  std::vector<short> out = constant(10 * period, 0);
  process(out);
  auto peak_of = [&](int first_frame) {
    int m = 0;
    for (int i = first_frame; i < first_frame + period; ++i) m = std::max(m, std::abs(out[2 * i]));
    return m;
  };
  const double per_frame = 1e-6 * 0.94 * 14.0 * 32767.0;
  // (the measuring window drifts by under a frame per period against the tone)
  EXPECT_NEAR(peak_of(0) - peak_of(8 * period), 8 * period * per_frame, 8 * per_frame + 2);
  // The amplitude is the level itself, at some point of the first period.
  EXPECT_NEAR(peak_of(0), level[0] * 0.94 * 14.0 * 32767.0, period * per_frame + 2);
}

TEST_F(SampleProcessor, UnsupportedFormatsPassUntouchedWithStateUntouched) {
  struct Case {
    int bits, channels;
  };
  const Case cases[] = {{8, 2}, {24, 2}, {32, 2}, {16, 1}, {16, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
    std::vector<short> block = noise(576 * 6 * 2, 11);  // room for the widest reading
    const std::vector<short> original = block;
    state.bass_lp[2] = 0.25;
    state.vbass_phase = 1.5;
    const ProcessorState before = state;
    parameters.vbass_enable = 1;
    EXPECT_EQ(process_samples(parameters, state, block.data(), 576, c.bits, c.channels), 576);
    EXPECT_EQ(block, original);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
  }
}

TEST_F(SampleProcessor, EmptyAndNegativeFrameCountsTouchNothing) {
  for (int frames : {0, -1, -576}) {
    SCOPED_TRACE(frames);
    std::vector<short> block = noise(64, 5);
    const std::vector<short> original = block;
    state.treb_lp[0] = 0.5;
    state.treb_lp[1] = DBL_MIN / 4;  // a block would flush it
    const ProcessorState before = state;
    EXPECT_EQ(process_samples(parameters, state, block.data() + 64, frames, 16, 2), frames);
    EXPECT_EQ(block, original);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
    process_float(parameters, state, nullptr, nullptr, nullptr, nullptr, frames);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
  }
}

TEST_F(SampleProcessor, OnlyTrebleStagesBelowTheSmallestNormalAreFlushedAfterABlock) {
  // With both coefficients zero every stage keeps its value through the block,
  // so what the block leaves is what the flush left.
  parameters.bass_freq = 0.0;
  parameters.treb_freq = 0.0;
  const struct {
    double stage, treble_after;
  } cases[] = {
      {DBL_MIN, DBL_MIN},   {-DBL_MIN, -DBL_MIN}, {DBL_MIN / 2, 0.0},
      {-DBL_MIN / 2, 0.0},  {DBL_MIN * 2, DBL_MIN * 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    reset_processor();
    std::fill(std::begin(state.bass_lp), std::end(state.bass_lp), c.stage);
    std::fill(std::begin(state.treb_lp), std::end(state.treb_lp), c.stage);
    std::vector<short> s = noise(64, 9);
    process(s);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(state.treb_lp[k], c.treble_after) << k;
      EXPECT_EQ(state.bass_lp[k], c.stage) << k << ": bass stages are never flushed";
    }
  }
}

TEST_F(SampleProcessor, BlockSizeDoesNotChangeTheOutput) {
  for (int ebs : {0, 1}) {
    SCOPED_TRACE(ebs);
    apply_default_settings(ebs);
    std::vector<short> input = noise(20000, 21, 12000);
    for (int i = 0; i < 20000; i += 7) input[2 * i] = input[2 * i + 1] = 0;

    reset_processor();
    std::vector<short> whole = input;
    process(whole);
    const ProcessorState whole_state = state;

    for (int block : {1, 7, 577, 4093}) {
      SCOPED_TRACE(block);
      reset_processor();
      std::vector<short> split = input;
      process(split, block);
      EXPECT_EQ(split, whole);
      EXPECT_EQ(std::memcmp(&whole_state, &state, sizeof whole_state), 0);
    }
  }
}

}  // namespace

namespace {

// Hosts make one instance per track: instances interleaved block by block
// sound exactly as each does alone.
TEST(ProcessorInstances, InterleavedInstancesKeepTheirOwnParametersAndState) {
  ToneParameters a{}, b{};
  apply_tone_settings(a, default_settings_with_ebs(1));
  apply_tone_settings(b, all_sliders_at(100, 0));
  const std::vector<short> input = noise(20000, 17, 9000);

  auto alone = [&](const ToneParameters& p) {
    ProcessorState s{};
    std::vector<short> out = input;
    process_samples(p, s, out.data(), 20000, 16, 2);
    return out;
  };
  ProcessorState state_a{}, state_b{};
  std::vector<short> out_a = input, out_b = input;
  for (int start = 0; start < 20000; start += 500) {
    process_samples(a, state_a, out_a.data() + 2 * start, 500, 16, 2);
    process_samples(b, state_b, out_b.data() + 2 * start, 500, 16, 2);
  }
  EXPECT_EQ(out_a, alone(a));
  EXPECT_EQ(out_b, alone(b));
  EXPECT_NE(out_a, out_b);
}

}  // namespace
