// The LV2 bypass's mix: the share of the processed sound in the output, 1 with
// the plug-in enabled, 0 bypassed (the dry input). A change moves it through two
// one-pole smoothers in a row, as a control's glide, so the switch does not
// click; after `settle_time_constants` it takes its target exactly.
#pragma once
#include "dsp/parameter_glide.h"

namespace stereo_plugin {

struct BypassFade {
  double mix = 1.0, toward = 1.0, target = 1.0;
  double weight = 1.0;   // each smoother's step per frame
  int frames = 1;        // a fade's length
  int frames_left = 0;   // of the fade under way; 0 when settled

  BypassFade() = default;
  BypassFade(double time_constant_seconds, double rate)
      : weight(glide_weight(time_constant_seconds * rate)),
        frames(static_cast<int>(settle_time_constants * time_constant_seconds * rate + 0.5) + 1) {}

  bool settled() const { return frames_left == 0; }

  // At the target at once (a host's first block).
  void settle_at(double value) {
    mix = toward = target = value;
    frames_left = 0;
  }

  // Fades to `value` if it is a new target.
  void aim(double value) {
    if (value != target) frames_left = frames;
    target = value;
  }

  // One output sample from the dry and processed ones, then a frame on.
  float next(float dry, float processed_sample) {
    if (settled()) return mix == 0.0 ? dry : processed_sample;
    return static_cast<float>(dry + (processed_sample - dry) * mix);
  }
  void step() {
    if (settled()) return;
    toward += weight * (target - toward);
    mix += weight * (toward - mix);
    if (--frames_left == 0) mix = toward = target;
  }
};

}  // namespace stereo_plugin
