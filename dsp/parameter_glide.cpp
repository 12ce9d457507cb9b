/*
 * Reads a parameter set into a glide point and settles or starts glides on it: settle puts now,
 * toward and target on one point, while start_glide changes only the target, so both smoothers
 * move on from where they are.
 */
#include "dsp/parameter_glide.h"

#include <cmath>

GlidePoint glide_point(const ToneParameters& parameters, const RateTiming* timing) {
  constexpr auto relaxed = std::memory_order_relaxed;
  GlidePoint p{};
  p.bass_freq = parameters.bass_freq.load(relaxed);
  p.bass = parameters.bass.load(relaxed);
  p.treb_freq = parameters.treb_freq.load(relaxed);
  p.treb = parameters.treb.load(relaxed);
  p.preamp = parameters.preamp.load(relaxed);
  p.vbass_phase_step = parameters.vbass_phase_step.load(relaxed);
  p.vbass_gain = parameters.vbass_gain.load(relaxed);
  p.ebs_mix = parameters.vbass_enable.load(relaxed) != 0 ? 1.0 : 0.0;
  if (timing) {
    for (int k = 0; k < 2; ++k) {
      p.delay_b0[k] = timing->delay_b0[k];
      p.delay_b1[k] = timing->delay_b1[k];
      p.delay_b2[k] = timing->delay_b2[k];
      p.delay_a1[k] = timing->delay_a1[k];
      p.delay_a2[k] = timing->delay_a2[k];
    }
  }
  return p;
}

// For 10 frames: 1 − e^−0.1 ≈ 0.095 of the remaining distance is taken each frame.
double glide_weight(double frames) { return 1.0 - std::exp(-1.0 / frames); }

void settle(ParameterGlide& glide, const GlidePoint& point) {
  glide.now = glide.toward = glide.target = point;
  glide.frames_left = 0;
}

void start_glide(ParameterGlide& glide, const GlidePoint& target, int frames) {
  glide.target = target;
  // Counts below 1 become 1, so a glide lasts at least one frame.
  glide.frames_left = frames < 1 ? 1 : frames;
}
