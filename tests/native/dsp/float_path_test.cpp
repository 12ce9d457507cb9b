// The float path that plug-in hosts on Linux use: the same sound as the 16-bit
// path, untruncated, whatever the host's floating-point mode, buffers or
// number of instances.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/block_walk.h"
#include "processor_fixture.h"

namespace {

// Interleaved 16-bit noise with a loud low tone under it, so that the bass
// limits and EBS take part.
std::vector<short> music_like(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6000, 6000);
  std::vector<short> s(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double bass = 20000.0 * std::sin(i * 2.0 * M_PI * 55.0 / 44100.0);
    s[2 * i] = static_cast<short>(bass + noise(rng));
    s[2 * i + 1] = static_cast<short>(bass * 0.8 + noise(rng));
  }
  return s;
}

struct Channels {
  std::vector<float> left, right;
};

Channels to_float(const std::vector<short>& s) {
  Channels c;
  for (size_t i = 0; i < s.size(); i += 2) {
    c.left.push_back(s[i] / 32768.0f);
    c.right.push_back(s[i + 1] / 32768.0f);
  }
  return c;
}

class FloatPath : public ProcessorTest {
 protected:
  Channels run_float(const Channels& in, int block_frames = player_block_frames) {
    Channels out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    for_each_block(static_cast<int>(in.left.size()), block_frames, [&](int start, int n) {
      process_float(parameters, state, &in.left[start], &in.right[start], &out.left[start],
                    &out.right[start], n);
    });
    return out;
  }
};

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(FloatPath, OutputTruncatesToTheSixteenBitSampleSaveWhereRoundingCarriesIt) {
  for (int ebs : {0, 1}) {
    SCOPED_TRACE(ebs);
    apply_default_settings(ebs);
    const std::vector<short> input = music_like(44100, 2);
    std::vector<short> dll = input;
    reset_processor();
    process(dll, 576);
    reset_processor();
    const Channels out = run_float(to_float(input));
    int carried = 0;
    for (size_t i = 0; i < dll.size(); ++i) {
      const float f = (i % 2 ? out.right : out.left)[i / 2];
      const double scaled = f * 32768.0;
      ASSERT_LE(std::fabs(scaled - dll[i]), 1.0) << "sample " << i;
      if (static_cast<int>(scaled) == dll[i]) continue;
      // Rounded onto the next whole number away from zero.
      ASSERT_EQ(scaled, std::trunc(scaled)) << "sample " << i;
      ASSERT_EQ(std::fabs(scaled), std::abs(dll[i]) + 1.0) << "sample " << i;
      ++carried;
    }
    // Only values within half a float step below a whole number carry: rare.
    EXPECT_LT(carried, static_cast<int>(dll.size() / 500)) << "of " << dll.size();
  }
}

TEST_F(FloatPath, HostFlushingSubnormalsChangesNothingAndKeepsItsMode) {
  // A soft bass fading out at maximum EBS: the level's steps depend on
  // subnormal values, which a flushing mode would turn into zeros.
  apply_tone_settings(parameters, all_sliders_at(100, 1));
  std::vector<short> input(2 * 44100 * 4, 0);
  for (int i = 0; i < 44100 * 2; ++i)
    input[2 * i] = input[2 * i + 1] =
        static_cast<short>(300.0 * (1.0 - i / 88200.0) * std::sin(i * 2.0 * M_PI * 50.0 / 44100.0));
  const Channels in = to_float(input);
  reset_processor();
  const Channels plain = run_float(in);

  const unsigned host_mode = _mm_getcsr();
  const unsigned flushing = host_mode | _MM_FLUSH_ZERO_ON | 0x40;  // and denormals-are-zero
  _mm_setcsr(flushing);
  reset_processor();
  const Channels flushed = run_float(in);
  const unsigned after = _mm_getcsr();
  _mm_setcsr(host_mode);
  EXPECT_EQ(after & ~_MM_EXCEPT_MASK, flushing & ~_MM_EXCEPT_MASK);
  EXPECT_TRUE(same_bits(flushed.left, plain.left));
  EXPECT_TRUE(same_bits(flushed.right, plain.right));
}

TEST_F(FloatPath, NonFiniteSamplesCountAsSilence) {
  apply_default_settings(1);
  Channels in = to_float(music_like(4000, 5));
  Channels zeroed = in;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int k = 0; k < 3; ++k) {
    in.left[1000 + k] = bad[k];
    in.right[2000 + k] = bad[k];
    zeroed.left[1000 + k] = zeroed.right[2000 + k] = 0.0f;
  }
  reset_processor();
  const Channels got = run_float(in);
  reset_processor();
  const Channels want = run_float(zeroed);
  EXPECT_TRUE(same_bits(got.left, want.left));
  EXPECT_TRUE(same_bits(got.right, want.right));
}

TEST_F(FloatPath, InPlaceBuffersGiveTheSameOutput) {
  apply_default_settings(1);
  const std::vector<short> input = music_like(3000, 6);
  reset_processor();
  const Channels separate = run_float(to_float(input), 700);
  reset_processor();
  Channels shared = to_float(input);
  for (int start = 0; start < 3000; start += 700) {
    const int n = 3000 - start < 700 ? 3000 - start : 700;
    process_float(parameters, state, &shared.left[start], &shared.right[start], &shared.left[start],
                  &shared.right[start], n);
  }
  EXPECT_TRUE(same_bits(shared.left, separate.left));
  EXPECT_TRUE(same_bits(shared.right, separate.right));
}

TEST_F(FloatPath, SettledSilenceIsWrittenAsZeros) {
  // After loud material and a long silence the processor passes silent frames
  // over; the float path must still write every output sample.
  apply_default_settings(1);
  std::vector<short> input = music_like(44100, 7);
  input.resize(2 * 44100 * 4, 0);
  Channels in = to_float(input);
  Channels out{std::vector<float>(in.left.size(), 0.5f), std::vector<float>(in.left.size(), 0.5f)};
  const unsigned long long skipped_before = silent_frames_skipped;
  const int frames = static_cast<int>(in.left.size());
  for_each_block(frames, player_block_frames, [&](int start, int n) {
    process_float(parameters, state, &in.left[start], &in.right[start], &out.left[start],
                  &out.right[start], n);
  });
  EXPECT_GT(silent_frames_skipped - skipped_before, 44100u);
  for (size_t i = 44100 * 3; i < in.left.size(); ++i) {
    ASSERT_EQ(out.left[i], 0.0f) << "frame " << i;
    ASSERT_EQ(out.right[i], 0.0f) << "frame " << i;
  }
}

}  // namespace
