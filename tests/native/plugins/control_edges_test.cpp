// Control values no slider gives, as hosts may send them: each slider takes
// the nearest whole percent held to 0…100, with not-a-number as 0; the EBS
// switch is on for any value above 0. Each case runs a block at another value
// first, so a control that was ignored shows.
#include <limits>

#include "tests/native/plugins/hosted_plugin.h"

namespace {
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int block_frames = 4096;

struct Case {
  float value;
  float becomes;
};

// Output after a block with CONTROL at `before`, then one at `value`.
std::vector<float> sound_after(PluginKind kind, unsigned control, float before, float value) {
  HostedPlugin host(kind, 48000);
  host.control[control] = before;
  host.run_block(test_signal(block_frames, 1));
  host.control[control] = value;
  return host.run_block(test_signal(block_frames, 2));
}

class ControlEdges : public BuiltPluginTest {};

TEST_P(ControlEdges, SlidersTakeTheNearestWholePercentWithinTheirRange) {
  const Case cases[] = {
      {nan, 0},       {-inf, 0},   {-3, 0},     {-0.4f, 0},  {0.4f, 0},    {59.5f, 60}, {60.49f, 60},
      {60.5f, 61},    {99.6f, 100}, {100.4f, 100}, {150, 100}, {1e30f, 100}, {inf, 100},
  };
  for (unsigned k = 0; k < stereo_plugin::slider_count; ++k) {
    // A whole percent changes every slider's sound, so equal output below means the same value.
    EXPECT_NE(sound_after(GetParam(), k, 40, 60), sound_after(GetParam(), k, 40, 61)) << slider_settings[k].key;
    for (const Case& c : cases) {
      EXPECT_EQ(sound_after(GetParam(), k, 40, c.value), sound_after(GetParam(), k, 40, c.becomes))
          << slider_settings[k].key << " = " << c.value << " should act as " << c.becomes;
    }
  }
}

TEST_P(ControlEdges, TheEbsSwitchIsOnAboveZero) {
  const unsigned ebs = stereo_plugin::slider_count;
  const Case cases[] = {{nan, 0}, {-inf, 0}, {-1, 0}, {-0.0f, 0}, {1e-30f, 1}, {0.25f, 1}, {0.5f, 1}, {7, 1}, {inf, 1}};
  EXPECT_NE(sound_after(GetParam(), ebs, 1, 0), sound_after(GetParam(), ebs, 1, 1));
  for (const Case& c : cases) {
    const float before = 1 - c.becomes;
    EXPECT_EQ(sound_after(GetParam(), ebs, before, c.value), sound_after(GetParam(), ebs, before, c.becomes))
        << "EBS = " << c.value << " should act as " << c.becomes;
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ControlEdges, ::testing::Values(PluginKind::lv2, PluginKind::ladspa),
                         kind_test_name);
}  // namespace
