// LV2's bypass (the lv2:enabled port): bypassed, the output is the input
// exactly; the processor keeps running meanwhile, so once the fade back has
// ended the sound is, bit for bit, that of an instance never bypassed. (That
// the fades themselves are click-free is measured with the moving controls.)
#include "tests/native/plugins/hosted_plugin.h"

namespace {
constexpr int block_frames = 2048;  // 43 ms at 48 kHz: longer than a fade

TEST(Bypass, OutputIsTheInputAndTheSoundComesBackWhole) {
  ASSERT_TRUE(built_plugin(PluginKind::lv2).loaded()) << built_plugin(PluginKind::lv2).error;
  for (int ebs : {0, 1}) {
    HostedPlugin bypassed(PluginKind::lv2, 48000), never(PluginKind::lv2, 48000);
    bypassed.control[stereo_plugin::slider_count] = never.control[stereo_plugin::slider_count] = static_cast<float>(ebs);
    unsigned seed = 1;
    auto both_run = [&] {
      const std::vector<float> input = test_signal(block_frames, seed++);
      return std::make_pair(bypassed.run_block(input), never.run_block(input));
    };
    both_run();
    bypassed.enabled = 0.0f;
    EXPECT_NE(both_run().first, test_signal(block_frames, seed - 1)) << "the fade takes time";
    for (int block = 0; block < 3; ++block) {
      const std::vector<float> input = test_signal(block_frames, seed);
      EXPECT_EQ(both_run().first, input) << "EBS " << ebs << ", block " << block;
    }
    bypassed.enabled = 1.0f;
    const auto fading = both_run();
    EXPECT_NE(fading.first, fading.second);
    const auto back = both_run();
    EXPECT_EQ(back.first, back.second) << "EBS " << ebs;
  }
}

// A host that starts an instance bypassed gets the input from the first frame.
TEST(Bypass, StartsBypassedWithoutAFade) {
  ASSERT_TRUE(built_plugin(PluginKind::lv2).loaded());
  HostedPlugin host(PluginKind::lv2, 44100);
  host.enabled = 0.0f;
  const std::vector<float> input = test_signal(block_frames, 3);
  EXPECT_EQ(host.run_block(input), input);
}
}  // namespace
