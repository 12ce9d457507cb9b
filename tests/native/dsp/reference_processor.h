// A plain, line-by-line copy of the processor's arithmetic with no fast paths:
// one frame at a time, state in memory, every clamp an if. The real processor
// must match it sample for sample. Given a rate's timing, it is the copy of the
// processor at that rate; given a glide, of the processor while controls move.
#pragma once
#include <cmath>
#include <cstring>

#include "dsp/parameter_glide.h"
#include "dsp/phase_cosine.h"
#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "dsp/tone_parameters.h"

class ReferenceProcessor {
 public:
  ProcessorState state{};
  const RateTiming* timing = nullptr;  // none: 44100 frames per second
  RateDelayState delay_state{};

  void process(const ToneParameters& p, short* samples, int frames) {
    held_at_rate = false;
    for (int i = 0; i < frames; ++i) {
      double out[2];
      frame(p, samples[2 * i + 1] * 0.000030517578125, samples[2 * i] * 0.000030517578125, out);
      samples[2 * i] = static_cast<short>(static_cast<int>(out[0]));
      samples[2 * i + 1] = static_cast<short>(static_cast<int>(out[1]));
    }
  }

  // Float channels: the same values, not truncated, over 32768.
  void process(const ToneParameters& p, const float* left, const float* right, float* out_left,
               float* out_right, int frames) {
    // At other rates the oscillator follows a recurrence, taken from its
    // phase where there is none.
    held_at_rate = timing != nullptr;
    if (held_at_rate) {
      if (state.vbass_recurrence[0] == 0.0 && state.vbass_recurrence[1] == 0.0) take_recurrence_from_phase(p);
      state.vbass_recurrence_step = p.vbass_phase_step;
      state.vbass_twice_cos_step = 2.0 * phase_cosine(p.vbass_phase_step);
      hold_stages_scaled(p);
    }
    for (int i = 0; i < frames; ++i) {
      double out[2];
      frame(p, right[i], left[i], out);
      out_left[i] = static_cast<float>(out[0] / 32768.0);
      out_right[i] = static_cast<float>(out[1] / 32768.0);
    }
  }

  // Float channels while a glide runs: each frame's parameters are the
  // glide's point, and the EBS switch its weight.
  void process_gliding(ParameterGlide& glide, const float* left, const float* right, float* out_left,
                       float* out_right, int frames) {
    const RateTiming* rate_timing = timing;
    unscale_stages();
    for (int i = 0; i < frames; ++i) {
      const GlidePoint& g = glide.now;
      ToneParameters p{};
      p.bass_freq = g.bass_freq;
      p.bass = g.bass;
      p.treb_freq = g.treb_freq;
      p.treb = g.treb;
      p.preamp = g.preamp;
      p.vbass_phase_step = g.vbass_phase_step;
      p.vbass_gain = g.vbass_gain;
      RateTiming moving{};
      if (rate_timing) {
        moving = *rate_timing;
        for (int k = 0; k < 2; ++k) {
          moving.delay_b0[k] = g.delay_b0[k];
          moving.delay_b1[k] = g.delay_b1[k];
          moving.delay_b2[k] = g.delay_b2[k];
          moving.delay_a1[k] = g.delay_a1[k];
          moving.delay_a2[k] = g.delay_a2[k];
        }
        timing = &moving;
      }
      double out[2];
      held_at_rate = false;
      frame(p, right[i], left[i], out, g.ebs_mix);
      out_left[i] = static_cast<float>(out[0] / 32768.0);
      out_right[i] = static_cast<float>(out[1] / 32768.0);
      timing = rate_timing;
      // The glide's own arithmetic, written out.
      constexpr size_t values = sizeof(GlidePoint) / sizeof(double);
      double now[values], toward[values], target[values];
      std::memcpy(now, &glide.now, sizeof now);
      std::memcpy(toward, &glide.toward, sizeof toward);
      std::memcpy(target, &glide.target, sizeof target);
      for (size_t k = 0; k < values; ++k) {
        toward[k] += glide.weight * (target[k] - toward[k]);
        now[k] += glide.weight * (toward[k] - now[k]);
      }
      std::memcpy(&glide.now, now, sizeof now);
      std::memcpy(&glide.toward, toward, sizeof toward);
    }
    glide.frames_left -= frames;
    state.vbass_recurrence[0] = state.vbass_recurrence[1] = 0.0;
  }

 private:
  // The oscillator at other rates with the controls held: cos of the phase
  // by the recurrence cos(x + w) = 2 cos w × cos x − cos(x − w).
  bool held_at_rate = false;

  // Held at other rates, stage k holds its value divided by c^(k+1); the
  // coefficients and their fourth powers in force, bass then treble.
  double held_c[2] = {0.0, 0.0};
  double held_c4[2] = {0.0, 0.0};

  double* cascade(int j) { return j == 0 ? state.bass_lp : state.treb_lp; }

  void unscale_cascade(int j) {
    const double c = state.stage_scale[j];
    if (c == 0.0) return;
    double* lp = cascade(j);
    lp[0] = lp[0] * c;
    lp[1] = lp[1] * (c * c);
    lp[2] = lp[2] * (c * c * c);
    lp[3] = lp[3] * (c * c * c * c);
    state.stage_scale[j] = 0.0;
  }

  void unscale_stages() {
    for (int j = 0; j < 2; ++j) unscale_cascade(j);
  }

  void hold_stages_scaled(const ToneParameters& p) {
    const double least = 0x1p-200;
    held_c[0] = std::fmax(p.bass_freq, least);
    held_c[1] = std::fmax(p.treb_freq, least);
    for (int j = 0; j < 2; ++j) {
      const double c = held_c[j];
      held_c4[j] = c * c * c * c;
      if (state.stage_scale[j] == c) continue;
      unscale_cascade(j);
      double* lp = cascade(j);
      lp[0] = lp[0] / c;
      lp[1] = lp[1] / (c * c);
      lp[2] = lp[2] / (c * c * c);
      lp[3] = lp[3] / (c * c * c * c);
      state.stage_scale[j] = c;
    }
  }

  void take_recurrence_from_phase(const ToneParameters& p) {
    state.vbass_recurrence[0] = phase_cosine(state.vbass_phase);
    state.vbass_recurrence[1] = phase_cosine(state.vbass_phase - p.vbass_phase_step);
  }

  // One frame: out[0] and out[1] clamped to the 16-bit range, not truncated.
  // `ebs_mix` weighs the EBS sound against the plain one while it fades (only
  // when gliding); otherwise the switch decides.
  void frame(const ToneParameters& p, double u1, double u0, double out[2], double ebs_mix = -1.0) {
    const double hi = p.bass * 0.0375;
    const double lo = hi * -1.0;
    const double g = p.preamp * 10.0;
    const bool ebs = ebs_mix < 0.0 ? p.vbass_enable != 0 : ebs_mix > 0.0;
    const double mix = ebs_mix < 0.0 ? 1.0 : ebs_mix;
    if (ebs) {
      double* c = state.vbass_recurrence;
      if (held_at_rate) {
        state.vbass_osc = c[0];
        const double next = state.vbass_twice_cos_step * c[0] - c[1];
        c[1] = c[0];
        c[0] = next;
      } else {
        state.vbass_osc = phase_cosine(state.vbass_phase);
      }
      state.vbass_phase += p.vbass_phase_step;
      if (state.vbass_phase >= 6.28318) {
        state.vbass_phase -= 6.28318;
        // The recurrence starts afresh from the phase at every wrap.
        if (held_at_rate) take_recurrence_from_phase(p);
      }
    }
    double delayed[2] = {0.0, 0.0};
    if (timing) fractional_delays(u1, u0, delayed);
    const double y_first = pass(p, u1, 0, ebs, mix, hi, lo, delayed[0]);
    const double y_second = pass(p, u0, 1, ebs, mix, hi, lo, delayed[1]);
    if (timing) {
      // At other rates products by per-block values are taken together.
      out[0] = clamp(y_first * (g * 32767.0));
      out[1] = clamp(y_second * (g * 32767.0));
    } else {
      out[0] = clamp(g * y_first * 32767.0);
      out[1] = clamp(y_second * g * 32767.0);
    }
  }

  void stages(double* lp, double c, double u) const {
    if (held_at_rate) {
      // Held at other rates each stage holds x ÷ c^(k+1): z = (1 − c) × z + w.
      c = lp == state.bass_lp ? held_c[0] : held_c[1];
      const double keep = 1.0 - c;
      lp[0] = keep * lp[0] + u;
      lp[1] = keep * lp[1] + lp[0];
      lp[2] = keep * lp[2] + lp[1];
      lp[3] = keep * lp[3] + lp[2];
      return;
    }
    if (timing) {
      // At other rates a stage takes the form x = (1 − c) × x + c × u.
      const double keep = 1.0 - c;
      lp[0] = keep * lp[0] + c * u;
      lp[1] = keep * lp[1] + c * lp[0];
      lp[2] = keep * lp[2] + c * lp[1];
      lp[3] = keep * lp[3] + c * lp[2];
      return;
    }
    lp[0] += c * (u - lp[0]);
    lp[1] += c * (lp[0] - lp[1]);
    lp[2] += c * (lp[1] - lp[2]);
    lp[3] += c * (lp[2] - lp[3]);
  }

  // Each output's delayed input: its own channel's input through its allpass,
  // then whole frames back in the ring of the allpasses' outputs.
  void fractional_delays(double u1, double u0, double delayed[2]) {
    RateDelayState& d = delay_state;
    const unsigned now = ++d.position % RateDelayState::length;
    const double u[2] = {u0, u1};
    for (int j = 0; j < 2; ++j) {
      const double y = timing->delay_b0[j] * u[j] + timing->delay_b1[j] * d.in_1[j] +
                       timing->delay_b2[j] * d.in_2[j] - timing->delay_a2[j] * d.out_2[j] -
                       timing->delay_a1[j] * d.out_1[j];
      d.in_2[j] = d.in_1[j];
      d.in_1[j] = u[j];
      d.out_2[j] = d.out_1[j];
      d.out_1[j] = y;
      d.ring[now][j] = y;
    }
    for (int j = 0; j < 2; ++j)
      delayed[j] = d.ring[(now + RateDelayState::length - timing->delay_whole[j]) % RateDelayState::length][j];
  }

  double pass(const ToneParameters& p, double u, int j, bool ebs, double mix, double hi, double lo, double delayed) {
    stages(state.bass_lp, p.bass_freq, u);
    const double smoother_new = timing ? timing->smoother_new : 0.1;
    const double smoother_old = timing ? timing->smoother_old : 0.9;
    double s = held_at_rate ? state.bass_lp[3] * ((p.bass * smoother_new) * held_c4[0]) + state.bass_smooth[j] * smoother_old
               : timing     ? state.bass_lp[3] * (p.bass * smoother_new) + state.bass_smooth[j] * smoother_old
                            : state.bass_lp[3] * p.bass * smoother_new + state.bass_smooth[j] * smoother_old;
    const double before_ceiling = s;
    if (s > 15.0) s = 15.0;
    state.bass_smooth[j] = s;
    // At other rates the quotients by constants are products by their
    // reciprocals, and b is taken from the smoother's value before its ceiling.
    double b = timing ? before_ceiling * (1.0 / 15.0) : s / 15.0;
    if (b < lo) b = lo;
    if (b > hi) b = hi;
    stages(state.treb_lp, p.treb_freq, u);
    double treble;
    if (timing) {
      const double last = held_at_rate ? state.treb_lp[3] * held_c4[1] : state.treb_lp[3];
      treble = (delayed - last) * (p.treb * (1.0 / 18.0));
      if (treble > 3.0 / 18.0) treble = 3.0 / 18.0;
    } else {
      double t = (state.delay[0] - state.treb_lp[3]) * p.treb;
      if (t > 3.0) t = 3.0;
      treble = t / 18.0;
    }
    state.delay[0] = state.delay[1];
    state.delay[1] = state.delay[2];
    state.delay[2] = u;
    if (!ebs) return b + treble;
    if (timing) {
      // At other rates the level falls no further than its target.
      const double k = b * 0.6;
      const double fallen = state.vbass_level[j] - timing->level_decay;
      state.vbass_level[j] = fallen > k ? fallen : k;
    } else {
      const double k = b / 1.6666666666666667;
      if (state.vbass_level[j] > k)
        state.vbass_level[j] -= 0.000001;
      else
        state.vbass_level[j] = k;
    }
    if (held_at_rate) return state.vbass_level[j] * (state.vbass_osc * p.vbass_gain) + (b * 0.5 + treble);
    return state.vbass_level[j] * state.vbass_osc * (p.vbass_gain * mix) + b * (1.0 - 0.5 * mix) + treble;
  }

  // Values beyond the int range clamp by sign; a not-a-number gives the lower bound.
  static double clamp(double x) {
    if (std::isnan(x)) return -32768.0;
    if (x <= -32768.0) return -32768.0;
    if (x >= 32767.0) return 32767.0;
    return x;
  }
};
