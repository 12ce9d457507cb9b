// The processor at host rates other than 44100 (paired arithmetic, the
// fractional delays, settled silence) against the plain reference loop given
// the same rate: every output sample must be identical, and stays so however
// the host cuts its blocks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "processor_fixture.h"
#include "reference_processor.h"

namespace {

// Samples that differ between two outputs, and where the first does.
void expect_same_samples(const std::vector<float>& got_left, const std::vector<float>& got_right,
                         const std::vector<float>& want_left, const std::vector<float>& want_right) {
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got_left.size(); ++i)
    if ((got_left[i] != want_left[i] || got_right[i] != want_right[i]) && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at frame " << first << ": " << got_left[first] << ", " << got_right[first]
                           << " instead of " << want_left[first] << ", " << want_right[first];
}

// Loud and soft noise, a falling low tone, silences with single clicks in
// them, at one rate, and six seconds of silence at the end.
std::vector<float> test_signal(std::mt19937& rng, int rate) {
  std::vector<float> s;  // interleaved left, right
  auto noise = [&](int frames, float amplitude) {
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    for (int i = 0; i < 2 * frames; ++i) s.push_back(dist(rng));
  };
  auto silence = [&](int frames) { s.insert(s.end(), 2 * static_cast<size_t>(frames), 0.0f); };
  for (int part = 0; part < 3; ++part) {
    noise(std::uniform_int_distribution<int>(1, rate / 2)(rng), std::uniform_real_distribution<float>(0.001f, 1.0f)(rng));
    for (int i = 0; i < rate / 2; ++i) {
      const float v = static_cast<float>(0.5 * (1.0 - 2.0 * i / rate) * std::sin(i * 2.0 * M_PI * 50.0 / rate));
      s.push_back(v);
      s.push_back(-v);
    }
    silence(std::uniform_int_distribution<int>(rate / 2, 2 * rate)(rng));
    for (int click = 0; click < 3; ++click) {
      silence(std::uniform_int_distribution<int>(1, rate)(rng));
      s.push_back(std::uniform_real_distribution<float>(-1e-4f, 1e-4f)(rng));
      s.push_back(0.0f);
    }
  }
  silence(6 * rate);
  return s;
}

TEST(RatePathMatch, EveryRateAndSettingMatchesTheReference) {
  static SampleRateMap map;  // large; one is enough
  const int rates[] = {8000, 22050, 32000, 48000, 88200, 96000, 192000, 768000};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    for (int rate : rates) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", rate " << rate);
      std::mt19937 rng(seed * 1000 + rate);
      derive_sample_rate_map(map, rate);
      ToneParameters parameters{};
      std::uniform_int_distribution<int> percent(0, 100);
      for (int number = 1; number <= 7; ++number) set_tone_parameter_at_rate(parameters, map, number, percent(rng));
      const int treble_percent = percent(rng);
      set_tone_parameter_at_rate(parameters, map, 3, treble_percent);
      const RateTiming& timing = map.timing[treble_percent];

      const std::vector<float> input = test_signal(rng, rate);
      const size_t frames = input.size() / 2;
      std::vector<float> left(frames), right(frames);
      for (size_t i = 0; i < frames; ++i) {
        left[i] = input[2 * i];
        right[i] = input[2 * i + 1];
      }
      std::vector<float> got_left(frames), got_right(frames), want_left(frames), want_right(frames);
      ProcessorState state{};
      RateDelayState delay_state{};
      ReferenceProcessor reference;
      reference.timing = &timing;
      const unsigned long long skipped_before = silent_frames_skipped;
      std::uniform_int_distribution<int> block(1, 3000);
      for (size_t start = 0, round = 0; start < frames; ++round) {
        const int n = static_cast<int>(std::min<size_t>(block(rng), frames - start));
        parameters.vbass_enable = round % 3 != 0;
        reference.process(parameters, &left[start], &right[start], &want_left[start], &want_right[start], n);
        process_float_at_rate(parameters, timing, state, delay_state, &left[start], &right[start],
                              &got_left[start], &got_right[start], n);
        start += n;
      }
      expect_same_samples(got_left, got_right, want_left, want_right);
      expect_same_state(state, reference.state);
      // The silence settles within seconds (the lowest bass corner takes
      // longest) and is passed over from then on, the delays' tails included.
      EXPECT_GT(silent_frames_skipped - skipped_before, 1ull * rate);
      for (double y : delay_state.out_1) EXPECT_NE(std::fpclassify(y), FP_SUBNORMAL);

      // With the controls held, the input in one block and in blocks of
      // random lengths gives the same samples.
      parameters.vbass_enable = 1;
      const size_t span = std::min<size_t>(frames, 2 * rate);
      std::vector<float> whole_left(span), whole_right(span), cut_left(span), cut_right(span);
      ProcessorState whole_state{}, cut_state{};
      RateDelayState whole_delay{}, cut_delay{};
      process_float_at_rate(parameters, timing, whole_state, whole_delay, left.data(), right.data(),
                            whole_left.data(), whole_right.data(), static_cast<int>(span));
      for (size_t start = 0; start < span;) {
        const int n = static_cast<int>(std::min<size_t>(block(rng), span - start));
        process_float_at_rate(parameters, timing, cut_state, cut_delay, &left[start], &right[start],
                              &cut_left[start], &cut_right[start], n);
        start += n;
      }
      expect_same_samples(cut_left, cut_right, whole_left, whole_right);
      expect_same_state(cut_state, whole_state);
    }
  }
}

}  // namespace
