// "Clip at full scale": off (the default), a float host keeps the headroom the
// sound has, and the output stays finite whatever comes in; on, the output is
// clamped exactly as the DLL clamps, at 44.1 kHz the processor's own sound bit
// for bit.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dsp/sample_processor.h"
#include "tests/native/plugins/hosted_plugin.h"

namespace {
constexpr int frames = 8192;

// A 1 kHz sine on both channels at `amplitude` (2 is +6 dBFS).
std::vector<float> sine(double rate, float amplitude) {
  std::vector<float> s(2 * frames);
  for (int i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / rate));
  return s;
}

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

bool all_finite(const std::vector<float>& s) {
  for (float x : s)
    if (!std::isfinite(x)) return false;
  return true;
}

class Headroom : public BuiltPluginTest {};

TEST_P(Headroom, LoudInputPassesFullScaleWithClipOffAndStopsThereWithClipOn) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int ebs : {0, 1}) {
      HostedPlugin off(GetParam(), rate), on(GetParam(), rate);
      off.control[stereo_plugin::slider_count] = on.control[stereo_plugin::slider_count] = static_cast<float>(ebs);
      on.clip = 1.0f;
      const std::vector<float> loud = sine(rate, 2.0f);
      const std::vector<float> free = off.run_block(loud), clamped = on.run_block(loud);
      EXPECT_GT(peak(free), 1.2f) << rate << " Hz, EBS " << ebs;
      EXPECT_TRUE(all_finite(free));
      // The 16-bit range over 32768: −1 … 32767 / 32768.
      EXPECT_EQ(peak(clamped), 1.0f) << rate << " Hz, EBS " << ebs;
    }
  }
}

TEST_P(Headroom, ClipOnAt44100IsTheProcessorsClampedSoundBitForBit) {
  for (int ebs : {0, 1}) {
    HostedPlugin host(GetParam(), 44100);
    host.control[stereo_plugin::slider_count] = static_cast<float>(ebs);
    host.clip = 1.0f;
    const std::vector<float> loud = sine(44100, 2.0f);
    const std::vector<float> got = host.run_block(loud);

    ToneSettings tone = default_tone_settings();
    tone.vbass_enable = ebs;
    ToneParameters parameters{};
    apply_tone_settings(parameters, tone);
    ProcessorState state{};
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) left[i] = loud[2 * i], right[i] = loud[2 * i + 1];
    process_float(parameters, state, left.data(), right.data(), left.data(), right.data(), frames, FullScale::clip);
    std::vector<float> want(2 * frames);
    for (int i = 0; i < frames; ++i) want[2 * i] = left[i], want[2 * i + 1] = right[i];
    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(float)), 0) << "EBS " << ebs;
  }
}

// The largest inputs at the largest gains: beyond the float range the output
// holds at its end instead of becoming infinite.
TEST_P(Headroom, NoInputOrSettingMakesANonFiniteOutput) {
  const float extremes[] = {FLT_MAX, -FLT_MAX, 1e30f, -1e30f, 1e5f};
  for (double rate : {44100.0, 48000.0}) {
    HostedPlugin host(GetParam(), rate);
    for (unsigned k = 0; k < stereo_plugin::slider_count; ++k) host.control[k] = 100.0f;
    for (float x : extremes) {
      std::vector<float> input(2 * 256);
      for (size_t i = 0; i < input.size(); ++i) input[i] = i % 3 ? x : -x;
      const std::vector<float> out = host.run_block(input);
      EXPECT_TRUE(all_finite(out)) << x << " at " << rate;
      EXPECT_GT(peak(out), 1.0f) << x << " at " << rate;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Headroom, ::testing::Values(PluginKind::lv2, PluginKind::ladspa),
                         kind_test_name);
}  // namespace
