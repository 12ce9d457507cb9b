// A Linux plug-in's processing values on their way to new settings. Hosts move
// controls while audio runs; a value that jumps at a block's start clicks, and
// one moved block by block is heard as zipper noise. A glide takes every value
// to its target through two one-pole smoothers in a row: the value and its
// slope both stay continuous, so even a target that jumps every block leaves
// nothing at high frequencies. After `settle_time_constants` the remainder is
// far below any output step and the value takes its target exactly.
#pragma once
#include <cstring>

#include "dsp/sample_rate.h"
#include "dsp/tone_parameters.h"

// What the processor reads at one frame, with the EBS switch as a weight: 0 is
// off, 1 on, and between the two the two sounds are crossfaded (the oscillator
// and the EBS level run whenever it is above 0).
struct GlidePoint {
  double bass_freq, bass, treb_freq, treb, preamp, vbass_phase_step, vbass_gain;
  double ebs_mix;
  // The treble delay's allpass at rates other than 44100 (RateTiming's).
  double delay_b0[2], delay_b1[2], delay_b2[2], delay_a1[2], delay_a2[2];
};
static_assert(sizeof(GlidePoint) == 18 * sizeof(double), "a point is a row of doubles, moved as one");

struct ParameterGlide {
  GlidePoint now{};     // in force at the next frame
  GlidePoint toward{};  // the first smoother's output, which `now` follows
  GlidePoint target{};  // which `toward` follows
  double weight = 1.0;  // each smoother's step: the share of the distance taken per frame
  int frames_left = 0;  // then `now` is the target
};

// Time constants after the last change at which a glide ends: the two
// smoothers leave (1 + n)·e^−n of the last change, 4e-8 at 20.
constexpr double settle_time_constants = 20.0;

// The point a parameter set stands for; `timing` is null at 44100 frames per second.
GlidePoint glide_point(const ToneParameters& parameters, const RateTiming* timing);

// Each smoother's step for a time constant of `frames`.
double glide_weight(double frames);

// A glide at rest on `point`.
void settle(ParameterGlide& glide, const GlidePoint& point);

// From where the glide is now toward `target`, ending `frames` frames from now.
void start_glide(ParameterGlide& glide, const GlidePoint& target, int frames);

// Moves the glide one frame on (inline: it runs at every frame of a glide).
inline void advance(ParameterGlide& glide) {
  constexpr int n = sizeof(GlidePoint) / sizeof(double);
  double now[n], toward[n], target[n];
  std::memcpy(now, &glide.now, sizeof now);
  std::memcpy(toward, &glide.toward, sizeof toward);
  std::memcpy(target, &glide.target, sizeof target);
  const double w = glide.weight;
  for (int k = 0; k < n; ++k) {
    toward[k] += w * (target[k] - toward[k]);
    now[k] += w * (toward[k] - now[k]);
  }
  std::memcpy(&glide.now, now, sizeof now);
  std::memcpy(&glide.toward, toward, sizeof toward);
}
