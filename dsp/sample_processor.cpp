#include "dsp/sample_processor.h"

#include <cmath>

#include "dsp/tone_parameters.h"

ProcessorState processor_state;

namespace {
constexpr double input_scale = 1.0 / 32768.0;
constexpr double output_scale = 32767.0;
constexpr double smoother_new = 0.1;
constexpr double smoother_old = 0.9;
constexpr double smoother_ceiling = 15.0;
constexpr double bass_limit_factor = 0.0375;
constexpr double treble_ceiling = 3.0;
constexpr double treble_divisor = 18.0;
constexpr double level_divisor = 1.6666666666666667;
constexpr double level_decay = 0.000001;
constexpr double bass_weight_with_ebs = 0.5;
constexpr double phase_wrap = 6.28318;
constexpr double preamp_factor = 10.0;

// Parameters in force for one block; the window thread may change them between blocks.
struct BlockParameters {
  double bass_freq, bass, treb_freq, treb, vbass_gain, vbass_phase_step;
  double hi, lo, gain;
};

// Four one-pole low-pass stages, each fed by the one before; returns the last.
inline double cascade(double (&lp)[4], double coefficient, double u) {
  lp[0] += coefficient * (u - lp[0]);
  lp[1] += coefficient * (lp[0] - lp[1]);
  lp[2] += coefficient * (lp[1] - lp[2]);
  lp[3] += coefficient * (lp[2] - lp[3]);
  return lp[3];
}

// One pass over one sample; `slot` selects the smoother and level of this pass.
// The chains and the delay line are shared by both samples of a frame.
inline double run_pass(ProcessorState& st, const BlockParameters& p, double u, int slot,
                       bool ebs_on) {
  double s = cascade(st.bass_lp, p.bass_freq, u) * p.bass * smoother_new +
             st.bass_smooth[slot] * smoother_old;
  s = s > smoother_ceiling ? smoother_ceiling : s;
  st.bass_smooth[slot] = s;

  double b = s / smoother_ceiling;
  b = b < p.lo ? p.lo : b;
  b = b > p.hi ? p.hi : b;

  const double treble_low = cascade(st.treb_lp, p.treb_freq, u);
  double t = (st.delay[0] - treble_low) * p.treb;
  t = t > treble_ceiling ? treble_ceiling : t;

  st.delay[0] = st.delay[1];
  st.delay[1] = st.delay[2];
  st.delay[2] = u;

  if (!ebs_on) return b + t / treble_divisor;

  const double target = b / level_divisor;
  double& level = st.vbass_level[slot];
  level = level > target ? level - level_decay : target;
  return level * st.vbass_osc * p.vbass_gain + b * bass_weight_with_ebs + t / treble_divisor;
}

// Truncates toward zero and clamps to the 16-bit range; values beyond the
// 32-bit range clamp to the bound of their sign.
inline short to_sample(double x) {
  x = x > -32768.0 ? x : -32768.0;
  x = x < 32767.0 ? x : 32767.0;
  return static_cast<short>(static_cast<int>(x));
}
}  // namespace

int modify_samples(DspModule*, short* samples, int frame_count, int bits_per_sample,
                   int channel_count, int) {
  if (bits_per_sample != 16 || channel_count != 2 || frame_count <= 0) return frame_count;

  constexpr auto relaxed = std::memory_order_relaxed;
  BlockParameters p;
  p.bass_freq = tone_parameters.bass_freq.load(relaxed);
  p.bass = tone_parameters.bass.load(relaxed);
  p.treb_freq = tone_parameters.treb_freq.load(relaxed);
  p.treb = tone_parameters.treb.load(relaxed);
  p.vbass_gain = tone_parameters.vbass_gain.load(relaxed);
  p.vbass_phase_step = tone_parameters.vbass_phase_step.load(relaxed);
  p.hi = p.bass * bass_limit_factor;
  p.lo = p.hi * -1.0;
  p.gain = tone_parameters.preamp.load(relaxed) * preamp_factor;

  // Work on a local copy so the state lives in registers for the block.
  ProcessorState st = processor_state;
  for (int i = 0; i < frame_count; ++i) {
    short* frame = samples + 2 * i;
    const double u1 = frame[1] * input_scale;
    const double u0 = frame[0] * input_scale;
    const bool ebs_on = tone_parameters.vbass_enable.load(relaxed) != 0;
    if (ebs_on) {
      st.vbass_osc = std::cos(st.vbass_phase);
      st.vbass_phase += p.vbass_phase_step;
      if (st.vbass_phase >= phase_wrap) st.vbass_phase -= phase_wrap;
    }
    const double y_first = run_pass(st, p, u1, 0, ebs_on);
    const double y_second = run_pass(st, p, u0, 1, ebs_on);
    frame[0] = to_sample(p.gain * y_first * output_scale);
    frame[1] = to_sample(y_second * p.gain * output_scale);
  }
  processor_state = st;
  return frame_count;
}
