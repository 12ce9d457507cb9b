// A host that deactivates an instance and activates it again (to seek, or
// after a pause) gets the sound a new instance with the same controls gives:
// no filter history, EBS level or oscillator phase is left from before.
#include "tests/native/plugins/hosted_plugin.h"

namespace {
constexpr int block_frames = 4096;

void set_controls(HostedPlugin& host, const float* values) {
  for (unsigned k = 0; k < stereo_plugin::control_count; ++k) host.control[k] = values[k];
}

class Reactivation : public BuiltPluginTest {};

TEST_P(Reactivation, StartsAgainAsANewInstance) {
  const float defaults_with_ebs[stereo_plugin::control_count] = {83, 25, 0, 47, 70, 17, 47, 1};
  const float others[stereo_plugin::control_count] = {40, 90, 60, 80, 55, 60, 80, 1};
  for (const auto& controls : {defaults_with_ebs, others}) {
    HostedPlugin used(GetParam(), 48000);
    set_controls(used, controls);
    for (unsigned seed = 1; seed <= 3; ++seed) used.run_block(test_signal(block_frames, seed));
    used.restart();

    HostedPlugin fresh(GetParam(), 48000);
    set_controls(fresh, controls);
    for (unsigned seed = 7; seed <= 8; ++seed) {
      const std::vector<float> input = test_signal(block_frames, seed);
      EXPECT_EQ(used.run_block(input), fresh.run_block(input)) << "block " << seed;
    }
  }
}

TEST_P(Reactivation, ControlsChangedBeforeReactivatingApplyFromTheStart) {
  HostedPlugin used(GetParam(), 48000);
  used.run_block(test_signal(block_frames, 1));
  used.control[1] = 90;
  used.control[5] = 60;
  used.restart();

  HostedPlugin fresh(GetParam(), 48000);
  fresh.control[1] = 90;
  fresh.control[5] = 60;
  const std::vector<float> input = test_signal(block_frames, 2);
  EXPECT_EQ(used.run_block(input), fresh.run_block(input));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Reactivation, ::testing::Values(PluginKind::lv2, PluginKind::ladspa),
                         kind_test_name);
}  // namespace
