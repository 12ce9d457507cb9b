// The processor while a glide runs (the Linux plug-ins' moving controls and
// the EBS switch's fade) against the plain reference loop given the same
// glide: every output sample must be identical, at the tuned rate and others,
// and stays so through the held blocks between glides.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/parameter_glide.h"
#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "reference_processor.h"

namespace {

TEST(GlideMatch, EveryRateAndMoveMatchesTheReference) {
  static SampleRateMap map;
  for (int rate : {44100, 48000, 96000, 768000}) {
    SCOPED_TRACE(::testing::Message() << "rate " << rate);
    std::mt19937 rng(rate);
    std::uniform_int_distribution<int> percent(0, 100);
    const bool tuned = rate == 44100;
    if (!tuned) derive_sample_rate_map(map, rate);
    const int treble_percent = percent(rng);
    const RateTiming* timing = tuned ? nullptr : &map.timing[treble_percent];

    auto random_parameters = [&](ToneParameters& p, int ebs) {
      for (int number = 1; number <= 7; ++number) {
        const int value = number == 3 ? treble_percent : percent(rng);
        if (tuned)
          set_tone_parameter(p, number, value);
        else
          set_tone_parameter_at_rate(p, map, number, value);
      }
      p.vbass_enable = ebs;
    };
    auto random_point = [&](int ebs) {
      ToneParameters p{};
      random_parameters(p, ebs);
      return glide_point(p, timing);
    };

    ParameterGlide glide;
    glide.weight = glide_weight(0.002 * rate);
    settle(glide, random_point(1));
    ReferenceProcessor reference;
    reference.timing = timing;
    ParameterGlide reference_glide = glide;
    ProcessorState state{};
    RateDelayState delay_state{};

    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_int_distribution<int> block(1, 700);
    // A block of fresh input, gliding or with the controls held at `held`.
    auto run_block = [&](int move, const ToneParameters* held) {
      const int frames = block(rng);
      std::vector<float> left(frames), right(frames);
      for (int i = 0; i < frames; ++i) {
        left[i] = sample(rng) * (move % 4 == 3 ? 0.0f : 1.0f);
        right[i] = sample(rng) * 0.5f;
      }
      std::vector<float> got_left(frames), got_right(frames), want_left(frames), want_right(frames);
      if (!held) {
        process_float_gliding(glide, timing, state, delay_state, left.data(), right.data(), got_left.data(),
                              got_right.data(), frames);
        reference.process_gliding(reference_glide, left.data(), right.data(), want_left.data(),
                                  want_right.data(), frames);
      } else {
        if (tuned)
          process_float(*held, state, left.data(), right.data(), got_left.data(), got_right.data(), frames);
        else
          process_float_at_rate(*held, *timing, state, delay_state, left.data(), right.data(), got_left.data(),
                                got_right.data(), frames);
        reference.process(*held, left.data(), right.data(), want_left.data(), want_right.data(), frames);
      }
      ASSERT_EQ(std::memcmp(got_left.data(), want_left.data(), frames * sizeof(float)), 0) << "move " << move;
      ASSERT_EQ(std::memcmp(got_right.data(), want_right.data(), frames * sizeof(float)), 0) << "move " << move;
      ASSERT_EQ(std::memcmp(&glide.now, &reference_glide.now, sizeof glide.now), 0) << "move " << move;
    };

    for (int move = 0; move < 12; ++move) {
      // A new target (the EBS switch flipped on every third) before some blocks.
      start_glide(glide, random_point(move % 3 == 0 ? move % 2 : 1), 100000);
      reference_glide.target = glide.target;
      reference_glide.frames_left = glide.frames_left;
      run_block(move, nullptr);
      // Held blocks between glides, every other time twice with a jump between.
      for (int held_block = 0; held_block <= move % 2; ++held_block) {
        ToneParameters held{};
        random_parameters(held, 1);
        run_block(move, &held);
      }
    }
  }
}

}  // namespace
