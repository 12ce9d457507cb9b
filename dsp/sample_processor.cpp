#include "dsp/sample_processor.h"

#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "dsp/parameter_glide.h"
#include "dsp/phase_cosine.h"
#include "dsp/sample_rate.h"

#ifndef __SSE2__
#error "the audio path is written for SSE2 double arithmetic"
#endif

ProcessorState processor_state;
std::atomic<unsigned long long> silent_frames_skipped{0};

namespace {
constexpr double input_scale = 1.0 / 32768.0;
constexpr double output_scale = 32767.0;
constexpr double smoother_ceiling = 15.0;
constexpr double bass_limit_factor = 0.0375;
constexpr double treble_ceiling = 3.0;
constexpr double treble_divisor = 18.0;
constexpr double level_divisor = 1.6666666666666667;
constexpr double level_factor = 0.6;  // nearly 1 / level_divisor
constexpr double bass_weight_with_ebs = 0.5;
constexpr double preamp_factor = 10.0;
// Round to nearest, no flushing of subnormals, every exception masked.
constexpr unsigned default_sse_mode = 0x1f80;

// Two doubles side by side. Every lane operation is the same IEEE operation
// the scalar formula performs, so pairing changes no result bit:
//  - the bass and treble cascades share their form and input, so stage k of
//    both runs in one register (lane 0 bass, lane 1 treble);
//  - the two passes of a frame own separate smoother and level slots, so
//    everything after the cascades runs for both passes at once (lane 0 the
//    first pass, lane 1 the second), halving the divisions.
using Pair = __m128d;

inline Pair pair(double lane0, double lane1) { return _mm_set_pd(lane1, lane0); }
inline Pair both(double x) { return _mm_set1_pd(x); }
inline double lane0(Pair x) { return _mm_cvtsd_f64(x); }
inline double lane1(Pair x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x)); }
// `x > c ? c : x` and `x < c ? c : x`, operand order chosen so that the
// instruction returns exactly what the comparison does, signed zeros included.
inline Pair at_most(Pair x, Pair c) { return _mm_min_pd(c, x); }
inline Pair at_least(Pair x, Pair c) { return _mm_max_pd(c, x); }
inline Pair select(Pair mask, Pair if_set, Pair if_clear) {
  return _mm_or_pd(_mm_and_pd(mask, if_set), _mm_andnot_pd(mask, if_clear));
}

// Parameters read once at the start of a block: a change the window thread makes
// meanwhile takes effect with the next block. The EBS switch is not among them;
// it is read at every frame.
struct BlockParameters {
  Pair coefficients;  // bass_freq, treb_freq
  Pair keep;          // 1 − coefficients (the stages' form at other rates)
  Pair bass, treb, vbass_gain, hi, lo, gain;
  // What depends on the rate: the tuned constants at 44100 frames per second.
  Pair smoother_new = both(0.1), smoother_old = both(0.9), level_decay = both(0.000001);
  double vbass_phase_step;
  // At other rates: 2 cos of the step (the oscillator's recurrence), and the
  // products by constants taken together once (fold_rate_products).
  double twice_cos_step;
  Pair bass_new, treb_part, out_gain;
  Pair treb_last_scale;  // with the stages held scaled: c^4 of the treble cascade
  // The output's bounds before conversion: the 16-bit range, in the processor's
  // units (over 32768 at other rates), or the float range for float hosts that
  // keep the headroom.
  Pair output_floor, output_ceiling;
  // Four units in the last place of the largest b × 0.6 the limits allow, plus
  // the smallest normal number: at least twice the distance of any b × 0.6 from
  // its target (a not-a-number sends every frame to the division).
  Pair level_margin;
};

// The treble path's delay at 44100 frames per second: the interleaved input
// three samples back, so the left output reads the left input two frames back
// and the right output the right input one frame back.
struct InterleavedDelay {
  // The DLL's own sound, bit for bit: its quotients are divisions, its
  // oscillator a phase and its cosine.
  static constexpr bool dll_arithmetic = true;
  static constexpr bool scaled_stages = false;
  double line[3];

  // The delayed samples for the frame's two passes (lane 0 the first).
  Pair step(Pair u) {
    const Pair out = pair(line[0], line[1]);
    line[0] = line[2];
    line[1] = lane1(u);
    line[2] = lane0(u);
    return out;
  }
  // A silent frame leaves the line as it was.
  bool settled_after(const InterleavedDelay& before) const {
    return std::memcmp(line, before.line, sizeof line) == 0;
  }
  void flush_tail() {}
  void follow(const GlidePoint&) {}  // nothing here depends on the settings
};

// The same delay at other rates: on each channel's own input, an allpass
// filter for the fraction of a frame, which passes every frequency at full
// level and delays the audio band by the fraction, then whole frames back in a
// ring of the filters' outputs.
struct FractionalDelay {
  // At other rates nothing is held to the DLL's bits, only to its sound: the
  // quotients by constants are products by their reciprocals, the EBS level
  // stops at its target as it falls, and with the controls held the
  // oscillator follows a cosine recurrence (below).
  static constexpr bool dll_arithmetic = false;
  static constexpr bool scaled_stages = false;
  // The instance's ring, in place (a block does not copy it), and its
  // position, held here for the block. A frame tried on a copy of the
  // registers (the settled-silence check) writes only into the slots the next
  // real frame writes first.
  RateDelayState* s;
  unsigned position;     // the last frame's slot
  const double* back[2];  // per output, &ring[length − whole frames][output]: back + 2 × slot is behind the slot
  Pair b0, b1, b2, a1, a2;
  Pair x1, x2, y1, y2;  // the filters' last inputs and outputs (lane 0 left)

  Pair step(Pair x) {
    constexpr unsigned mask = RateDelayState::length - 1;
    const Pair feed = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2));
    // The last output's term last: the only one that waits for the frame before.
    const Pair y = _mm_sub_pd(_mm_sub_pd(feed, _mm_mul_pd(a2, y2)), _mm_mul_pd(a1, y1));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    position = (position + 1) & mask;
    _mm_storeu_pd(s->ring[position], y);
    _mm_storeu_pd(s->ring[position + RateDelayState::length], y);
    return _mm_loadh_pd(_mm_load_sd(back[0] + 2 * position), back[1] + 2 * position);
  }
  // A silent frame changes nothing that will be read only when the ring and
  // the filters are at zero.
  bool settled_after(const FractionalDelay&) const {
    for (const auto& frame : s->ring)
      if (frame[0] != 0.0 || frame[1] != 0.0) return false;
    const Pair zero = _mm_setzero_pd();
    const Pair all = _mm_and_pd(_mm_and_pd(_mm_cmpeq_pd(x1, zero), _mm_cmpeq_pd(x2, zero)),
                                _mm_and_pd(_mm_cmpeq_pd(y1, zero), _mm_cmpeq_pd(y2, zero)));
    return _mm_movemask_pd(all) == 3;
  }
  // The allpass coefficients of a point on a glide.
  void follow(const GlidePoint& g) {
    b0 = pair(g.delay_b0[0], g.delay_b0[1]);
    b1 = pair(g.delay_b1[0], g.delay_b1[1]);
    b2 = pair(g.delay_b2[0], g.delay_b2[1]);
    a1 = pair(g.delay_a1[0], g.delay_a1[1]);
    a2 = pair(g.delay_a2[0], g.delay_a2[1]);
  }
  // On silence the filters' outputs can hold at the smallest subnormal
  // numbers, their sign swapping each frame, far below any output step; such
  // a tail is taken to zero, so the state settles.
  void flush_tail() {
    for (Pair* y : {&y1, &y2}) {
      const Pair tiny = _mm_cmplt_pd(_mm_andnot_pd(both(-0.0), *y), both(DBL_MIN));
      *y = _mm_andnot_pd(tiny, *y);
    }
  }
};

// The same delay while the controls are held, when the stages are held scaled
// (see `stage`).
struct HeldFractionalDelay : FractionalDelay {
  static constexpr bool scaled_stages = true;
};

// ProcessorState held in registers for the block.
template <typename Delay>
struct Registers {
  Pair lp[4];        // stage k: bass_lp[k], treb_lp[k]
  Delay delay;
  Pair smooth;       // bass_smooth[0], bass_smooth[1]
  Pair level;        // vbass_level[0], vbass_level[1]
  double phase, osc;
  double cos_now, cos_before;  // at other rates: the oscillator's recurrence
};

template <typename Delay>
Registers<Delay> load(const ProcessorState& s) {
  Registers<Delay> r;
  for (int k = 0; k < 4; ++k) r.lp[k] = pair(s.bass_lp[k], s.treb_lp[k]);
  r.smooth = pair(s.bass_smooth[0], s.bass_smooth[1]);
  r.level = pair(s.vbass_level[0], s.vbass_level[1]);
  r.phase = s.vbass_phase;
  r.osc = s.vbass_osc;
  r.cos_now = r.cos_before = 0.0;
  return r;
}

template <typename Delay>
void store(const Registers<Delay>& r, ProcessorState& s) {
  for (int k = 0; k < 4; ++k) {
    s.bass_lp[k] = lane0(r.lp[k]);
    s.treb_lp[k] = lane1(r.lp[k]);
  }
  s.bass_smooth[0] = lane0(r.smooth);
  s.bass_smooth[1] = lane1(r.smooth);
  s.vbass_level[0] = lane0(r.level);
  s.vbass_level[1] = lane1(r.level);
  s.vbass_phase = r.phase;
  s.vbass_osc = r.osc;
}

// The oscillator's coming phases and their cosines, computed ahead: the
// phases follow from the phase and the step alone, so their cosines need not
// wait in each frame's chain, and two lanes share each polynomial. The cosine
// of a frame is that of its phase before the step.
struct OscillatorRun {
  static constexpr int length = 64;
  double phases[length + 1];  // phases[j + 1]: the phase after frame j's step
  double cosines[length];

  // The next `wanted` steps (at most a run, rounded up to pairs); returns how many.
  int fill(double phase, double step, int wanted) {
    const int n = wanted < length ? (wanted + 1) & ~1 : length;
    phases[0] = phase;
    for (int j = 0; j < n; ++j) {
      double next = phases[j] + step;
      if (next >= vbass_phase_wrap) next -= vbass_phase_wrap;
      phases[j + 1] = next;
    }
    // No phase of the run lies further from zero than the first plus n steps.
    if (std::fabs(phase) + n * std::fabs(step) < phase_cosine_near_limit) {
      for (int j = 0; j < n; j += 2) _mm_storeu_pd(cosines + j, phase_cosine_pair_near(_mm_loadu_pd(phases + j)));
    } else {
      for (int j = 0; j < n; j += 2) _mm_storeu_pd(cosines + j, phase_cosine_pair(_mm_loadu_pd(phases + j)));
    }
    return n;
  }
};

// Both cascades for one input sample. Returns the last stages (bass, treble).
// The DLL's stage is x += c × (u − x); at other rates it is x = (1 − c) × x +
// c × u, the same filter with one addition fewer and a shorter chain from one
// value of x to the next. With the controls held, stage k holds z = x ÷
// c^(k+1) instead: z = (1 − c) × z + w, w being the stage before's z (the
// input, for the first). The product by c leaves the stage, and from one
// stage to the next the chain is a single addition; the last stage's c^4 is
// taken with the products that follow the cascades.
template <typename Delay>
[[gnu::always_inline]] inline Pair stage(Pair x, Pair in, const BlockParameters& p) {
  if constexpr (Delay::dll_arithmetic)
    return _mm_add_pd(x, _mm_mul_pd(p.coefficients, _mm_sub_pd(in, x)));
  else if constexpr (Delay::scaled_stages)
    return _mm_add_pd(_mm_mul_pd(p.keep, x), in);
  else
    return _mm_add_pd(_mm_mul_pd(p.keep, x), _mm_mul_pd(p.coefficients, in));
}

template <typename Delay>
[[gnu::always_inline]] inline Pair run_cascades(Registers<Delay>& r, const BlockParameters& p, Pair u) {
  r.lp[0] = stage<Delay>(r.lp[0], u, p);
  r.lp[1] = stage<Delay>(r.lp[1], r.lp[0], p);
  r.lp[2] = stage<Delay>(r.lp[2], r.lp[1], p);
  r.lp[3] = stage<Delay>(r.lp[3], r.lp[2], p);
  return r.lp[3];
}

// The frame's work up to the EBS stage: the delay, both cascades, the
// smoother, the limited bass term b and the treble term t / 18 (lane 0 the
// first pass, which takes index 1, lane 1 the second, which takes index 0).
struct Bands {
  Pair b, treble;
};

template <typename Delay>
[[gnu::always_inline]] inline Bands run_bands(Registers<Delay>& r, const BlockParameters& p, Pair u) {
  const Pair delayed = r.delay.step(u);
  const Pair last_first = run_cascades(r, p, _mm_unpackhi_pd(u, u));
  const Pair last_second = run_cascades(r, p, _mm_unpacklo_pd(u, u));
  const Pair bass_last = _mm_unpacklo_pd(last_first, last_second);
  Pair treb_last = _mm_unpackhi_pd(last_first, last_second);
  if constexpr (Delay::scaled_stages) treb_last = _mm_mul_pd(treb_last, p.treb_last_scale);

  const Pair fresh = Delay::dll_arithmetic ? _mm_mul_pd(_mm_mul_pd(bass_last, p.bass), p.smoother_new)
                                            : _mm_mul_pd(bass_last, p.bass_new);
  const Pair s = _mm_add_pd(fresh, _mm_mul_pd(r.smooth, p.smoother_old));
  r.smooth = at_most(s, both(smoother_ceiling));
  // At other rates b is taken from the smoother's value before its ceiling, a
  // step shorter: the same b whenever the bass limit is at most 1, as the
  // sliders hold it.
  Pair b = Delay::dll_arithmetic ? _mm_div_pd(r.smooth, both(smoother_ceiling))
                                 : _mm_mul_pd(s, both(1.0 / smoother_ceiling));
  b = at_least(b, p.lo);
  b = at_most(b, p.hi);

  if constexpr (Delay::dll_arithmetic) {
    const Pair t = at_most(_mm_mul_pd(_mm_sub_pd(delayed, treb_last), p.treb), both(treble_ceiling));
    return {b, _mm_div_pd(t, both(treble_divisor))};
  } else {
    const Pair t = _mm_mul_pd(_mm_sub_pd(delayed, treb_last), p.treb_part);
    return {b, at_most(t, both(treble_ceiling / treble_divisor))};
  }
}

// The level falls while it lies above its target b / 1.6666666666666667, and
// takes the target otherwise. At other rates the target is b × 0.6 and the
// level falls no further than it: one maximum in place of a choice.
template <typename Delay>
inline Pair next_level(Pair level, Pair b, Pair decay) {
  if constexpr (Delay::dll_arithmetic) {
    const Pair target = _mm_div_pd(b, both(level_divisor));
    return select(_mm_cmpgt_pd(level, target), _mm_sub_pd(level, decay), target);
  } else {
    return _mm_max_pd(_mm_sub_pd(level, decay), _mm_mul_pd(b, both(level_factor)));
  }
}

// At other rates, with the controls held, the oscillator follows the
// recurrence cos(x + w) = 2 cos w × cos x − cos(x − w): one product a frame in
// place of a polynomial. The phase still steps, and the recurrence starts
// afresh from it whenever it wraps, so rounding builds up over one period of
// the tone at most, and no block boundary changes a bit.
//
// Cos of the phase (lane 0) and of the phase a step back (lane 1). Once per
// period: kept out of line, away from the frame's registers.
[[gnu::noinline]] Pair recurrence_at(double phase, double step) {
  return phase_cosine_pair(pair(phase, phase - step));
}

template <typename Delay>
inline void restart_recurrence(Registers<Delay>& r, double step) {
  const Pair c = recurrence_at(r.phase, step);
  r.cos_now = lane0(c);
  r.cos_before = lane1(c);
}

template <typename Delay>
inline void step_oscillator(Registers<Delay>& r, const BlockParameters& p) {
  r.osc = r.cos_now;
  const double next = p.twice_cos_step * r.cos_now - r.cos_before;
  r.cos_before = r.cos_now;
  r.cos_now = next;
  r.phase += p.vbass_phase_step;
  if (r.phase >= vbass_phase_wrap) {
    r.phase -= vbass_phase_wrap;
    restart_recurrence(r, p.vbass_phase_step);
  }
}

// G × y × 32767 (the product is commutative bit for bit), clamped to the
// block's bounds before any conversion, so values beyond the int range stay at
// the bound of their sign (a not-a-number gives the lower bound).
template <typename Delay>
inline Pair output_of(const BlockParameters& p, Pair y) {
  if constexpr (Delay::dll_arithmetic) {
    const Pair out = _mm_max_pd(_mm_mul_pd(_mm_mul_pd(p.gain, y), both(output_scale)), p.output_floor);
    return _mm_min_pd(out, p.output_ceiling);
  } else {
    // Over 32768 already (RateFloatFrames).
    const Pair out = _mm_max_pd(_mm_mul_pd(y, p.out_gain), p.output_floor);
    return _mm_min_pd(out, p.output_ceiling);
  }
}

// One frame: the first pass takes index 1 and writes index 0, the second pass
// takes index 0 and writes index 1. Returns the two outputs, clamped but not
// yet converted (lane 0 for index 0).
template <typename Delay>
[[gnu::always_inline]] inline Pair run_frame(Registers<Delay>& r, const BlockParameters& p, Pair u, bool ebs_on) {
  const Bands bands = run_bands(r, p, u);
  const Pair b = bands.b;
  Pair y;
  if (ebs_on) {
    // Mostly the level lies well above its target: b × 0.6 is within two
    // units in the last place of the target, so a level beyond that product
    // by the block's margin decides without the division.
    if constexpr (Delay::dll_arithmetic) {
      const Pair near_target = _mm_mul_pd(b, both(level_factor));
      if (_mm_movemask_pd(_mm_cmpgt_pd(r.level, _mm_add_pd(near_target, p.level_margin))) == 3) {
        r.level = _mm_sub_pd(r.level, p.level_decay);
      } else {
        r.level = next_level<Delay>(r.level, b, p.level_decay);
      }
      y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(r.level, both(r.osc)), p.vbass_gain),
                                _mm_mul_pd(b, both(bass_weight_with_ebs))),
                     bands.treble);
    } else {
      // The frame's longest chain runs through the level; what does not wait
      // for it is taken first.
      r.level = next_level<Delay>(r.level, b, p.level_decay);
      const Pair rest = _mm_add_pd(_mm_mul_pd(b, both(bass_weight_with_ebs)), bands.treble);
      y = _mm_add_pd(_mm_mul_pd(r.level, both(r.osc * lane0(p.vbass_gain))), rest);
    }
  } else {
    y = _mm_add_pd(b, bands.treble);
  }
  return output_of<Delay>(p, y);
}

// A frame while the EBS switch fades: the sound with EBS on weighted by `mix`
// and the one without by 1 − mix. The tone's part is level × osc × (gain ×
// mix), the low band's b × (1 − 0.5 × mix); at a mix of 1 both are the on
// sound's terms bit for bit.
template <typename Delay>
[[gnu::always_inline]] inline Pair run_frame_fading(Registers<Delay>& r, const BlockParameters& p, Pair u,
                                                     double mix) {
  const Bands bands = run_bands(r, p, u);
  r.level = next_level<Delay>(r.level, bands.b, p.level_decay);
  const Pair y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(r.level, both(r.osc)), _mm_mul_pd(p.vbass_gain, both(mix))),
                                       _mm_mul_pd(bands.b, both(1.0 - bass_weight_with_ebs * mix))),
                            bands.treble);
  return output_of<Delay>(p, y);
}

// 16-bit interleaved stereo, rewritten in place: index 0 left, index 1 right.
struct ShortFrames {
  short* samples;

  Pair read(int i) const { return pair(samples[2 * i] * input_scale, samples[2 * i + 1] * input_scale); }
  bool silent(int i) const { return samples[2 * i] == 0 && samples[2 * i + 1] == 0; }
  // Truncated toward zero.
  static __m128i convert(Pair out) {
    const __m128i whole = _mm_cvttpd_epi32(out);
    return _mm_packs_epi32(whole, whole);
  }
  static bool writes_zero(Pair out) { return _mm_cvtsi128_si32(convert(out)) == 0; }
  void write(int i, Pair out) const {
    const int bits = _mm_cvtsi128_si32(convert(out));
    std::memcpy(samples + 2 * i, &bits, sizeof bits);
  }
  void write_silence(int) const {}  // already zero in place
};

// Float channels in −1…1: a sample takes the place of the scaled 16-bit one,
// and the output is the value the 16-bit path would truncate, over 32768.
// Outputs may be the inputs' own buffers: each frame is read before it is written.
// At other rates the processor's outputs come already over 32768 (the scale
// is a power of two, so folding it into the gain changes no bit).
template <bool outputs_scaled>
struct FloatFramesOf {
  const float* in_left;
  const float* in_right;
  float* out_left;
  float* out_right;

  // A sample that is not finite counts as silence: one would otherwise stay
  // in the filters for good and hold the output at its lower bound.
  // Both channels at once, without branches: x − x is zero exactly when x is finite.
  Pair read(int i) const {
    const Pair x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(in_left + i), _mm_load_ss(in_right + i)));
    return _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(x, x), _mm_setzero_pd()), x);
  }
  bool silent(int i) const {
    return _mm_movemask_pd(_mm_cmpeq_pd(read(i), _mm_setzero_pd())) == 3;
  }
  static __m128 convert(Pair out) { return _mm_cvtpd_ps(outputs_scaled ? out : _mm_mul_pd(out, both(input_scale))); }
  static bool writes_zero(Pair out) {
    return _mm_movemask_ps(_mm_cmpeq_ps(convert(out), _mm_setzero_ps())) == 0xf;
  }
  void write(int i, Pair out) const {
    const __m128 values = convert(out);
    out_left[i] = _mm_cvtss_f32(values);
    out_right[i] = _mm_cvtss_f32(_mm_shuffle_ps(values, values, 1));
  }
  void write_silence(int i) const { out_left[i] = out_right[i] = 0.0f; }
};
using FloatFrames = FloatFramesOf<false>;
using RateFloatFrames = FloatFramesOf<true>;

inline bool same_bits(Pair a, Pair b) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_castpd_si128(a), _mm_castpd_si128(b))) == 0xffff;
}

// After a stretch of digital silence the filter states decay into subnormal
// numbers and stop changing (2.7e-322 minus a fraction of itself rounds back
// to 2.7e-322), while every operation on them can cost a hundred cycles on
// some CPUs. Once a silent frame provably changes no state but the oscillator
// and writes zeros, further silent frames are passed over with only the
// oscillator stepped: exactly what the arithmetic would have produced.
struct SettledSilence {
  bool ebs_off = false;  // a silent frame with EBS off changes nothing and writes 0
  bool ebs_on = false;   // likewise with EBS on, whatever the oscillator's value
};

template <typename Frames, typename Delay>
SettledSilence check_settled(const Registers<Delay>& r, const BlockParameters& p) {
  SettledSilence settled;
  auto filters_unchanged = [&](const Registers<Delay>& after) {
    for (int k = 0; k < 4; ++k)
      if (!same_bits(after.lp[k], r.lp[k])) return false;
    return after.delay.settled_after(r.delay) &&
           same_bits(after.smooth, r.smooth);
  };
  Registers<Delay> off = r;
  if (!Frames::writes_zero(run_frame(off, p, _mm_setzero_pd(), false)) || !filters_unchanged(off))
    return settled;
  settled.ebs_off = true;
  // The output is monotonic in the oscillator's value, so zeros at both ends
  // of its range mean zeros for every cosine in between.
  settled.ebs_on = true;
  for (double osc : {1.0, -1.0}) {
    Registers<Delay> on = r;
    on.osc = osc;
    if (!Frames::writes_zero(run_frame(on, p, _mm_setzero_pd(), true)) || !same_bits(on.level, r.level))
      settled.ebs_on = false;
  }
  return settled;
}

// Passes over the silent frames from `first` while the state stays settled;
// returns the first frame that still needs the arithmetic.
template <typename Frames, typename Delay>
int skip_settled_silence(Registers<Delay>& r, const BlockParameters& p, const std::atomic<int>& vbass_enable,
                         const Frames& frames, int first, int frame_count) {
  const SettledSilence settled = check_settled<Frames>(r, p);
  if (!settled.ebs_off) return first;
  int i = first;
  bool stepped = false;
  double phase_before_step = r.phase, osc = r.osc;
  for (; i < frame_count && frames.silent(i); ++i) {
    const bool ebs_on = vbass_enable.load(std::memory_order_relaxed) != 0;
    if (ebs_on && !settled.ebs_on) break;
    frames.write_silence(i);
    if (ebs_on) {
      if constexpr (Delay::dll_arithmetic) {
        phase_before_step = r.phase;
        r.phase += p.vbass_phase_step;
        if (r.phase >= vbass_phase_wrap) r.phase -= vbass_phase_wrap;
      } else {
        step_oscillator(r, p);
        osc = r.osc;
      }
      stepped = true;
    }
  }
  if (stepped) r.osc = Delay::dll_arithmetic ? phase_cosine(phase_before_step) : osc;
  silent_frames_skipped.fetch_add(static_cast<unsigned long long>(i - first), std::memory_order_relaxed);
  return i;
}

// A treble stage's subnormal value can never reach an output: the treble term
// it makes is below any output step and is absorbed by the first non-silent
// sample, after which the stage is bit for bit what it would have been. Zero
// costs nothing to compute with.
template <typename Delay>
inline void flush_treble_tail(Registers<Delay>& r) {
  for (int k = 0; k < 4; ++k) {
    const Pair tiny = _mm_cmplt_pd(_mm_andnot_pd(both(-0.0), r.lp[k]), pair(0.0, DBL_MIN));
    r.lp[k] = _mm_andnot_pd(tiny, r.lp[k]);
  }
}

// The DLL's window may flip the EBS switch during a block, so the DLL reads
// it at every frame. The Linux plug-ins' hosts set their controls between
// blocks, so at other rates it is read once, at the start of the block.
template <typename Delay>
inline bool switch_turned(const std::atomic<int>& vbass_enable, bool was_on) {
  if constexpr (Delay::dll_arithmetic)
    return (vbass_enable.load(std::memory_order_relaxed) != 0) != was_on;
  else
    return false;
}

// The loops below work on a local copy of the registers: a copy whose
// address is never taken stays in registers, where the caller's might alias
// the delay ring and be written back at every frame.
//
// Frames from `i` with EBS off, the first known to be so, until a frame finds
// the switch on; returns that frame (or the end).
template <typename Frames, typename Delay>
int frames_without_ebs(Registers<Delay>& state, const BlockParameters& p, const std::atomic<int>& vbass_enable,
                       const Frames& frames, int i, int frame_count) {
  Registers<Delay> r = state;
  do {
    const Pair u = frames.read(i);
    frames.write(i, run_frame(r, p, u, false));
  } while (++i < frame_count && !switch_turned<Delay>(vbass_enable, false));
  state = r;
  return i;
}

// The same with EBS on: a run of the oscillator at a time, one step a frame.
template <typename Frames, typename Delay>
int frames_with_ebs(Registers<Delay>& state, const BlockParameters& p, const std::atomic<int>& vbass_enable,
                    const Frames& frames, int i, int frame_count) {
  Registers<Delay> r = state;
  if constexpr (!Delay::dll_arithmetic) {
    do {
      const Pair u = frames.read(i);
      step_oscillator(r, p);
      frames.write(i, run_frame(r, p, u, true));
    } while (++i < frame_count && !switch_turned<Delay>(vbass_enable, true));
    state = r;
    return i;
  }
  OscillatorRun run;
  for (;;) {
    const int n = run.fill(r.phase, p.vbass_phase_step, frame_count - i);
    for (int j = 0; j < n; ++j) {
      const Pair u = frames.read(i);
      r.osc = run.cosines[j];
      r.phase = run.phases[j + 1];
      frames.write(i, run_frame(r, p, u, true));
      if (++i == frame_count || vbass_enable.load(std::memory_order_relaxed) == 0) {
        state = r;
        return i;
      }
    }
  }
}

// At other rates a product of a signal by two per-block values is one product
// by theirs: a multiplication fewer on the frame's chain.
void fold_rate_products(BlockParameters& p) {
  p.bass_new = _mm_mul_pd(p.bass, p.smoother_new);
  p.treb_part = _mm_mul_pd(p.treb, both(1.0 / treble_divisor));
  p.out_gain = _mm_mul_pd(_mm_mul_pd(p.gain, both(output_scale)), both(input_scale));
}

// Frames while a glide runs: every frame takes the glide's point, which then
// moves on. The oscillator steps one frame at a time, as its step may move too.
template <typename Frames, typename Delay>
void frames_gliding(Registers<Delay>& r, BlockParameters p, ParameterGlide& glide, const Frames& frames,
                    int frame_count) {
  for (int i = 0; i < frame_count; ++i) {
    const GlidePoint& g = glide.now;
    p.coefficients = pair(g.bass_freq, g.treb_freq);
    p.keep = _mm_sub_pd(both(1.0), p.coefficients);
    const double hi = g.bass * bass_limit_factor;
    p.bass = both(g.bass);
    p.hi = both(hi);
    p.lo = both(hi * -1.0);
    p.treb = both(g.treb);
    p.vbass_gain = both(g.vbass_gain);
    p.gain = both(g.preamp * preamp_factor);
    r.delay.follow(g);
    if constexpr (!Delay::dll_arithmetic) fold_rate_products(p);
    const Pair u = frames.read(i);
    if (g.ebs_mix > 0.0) {
      r.osc = phase_cosine(r.phase);
      r.phase += g.vbass_phase_step;
      if (r.phase >= vbass_phase_wrap) r.phase -= vbass_phase_wrap;
      frames.write(i, run_frame_fading(r, p, u, g.ebs_mix));
    } else {
      frames.write(i, run_frame(r, p, u, false));
    }
    advance(glide);
  }
  glide.frames_left -= frame_count;
  r.cos_now = r.cos_before = 0.0;  // the phase has moved without the recurrence
  flush_treble_tail(r);
  r.delay.flush_tail();
}

BlockParameters block_parameters(const ToneParameters& parameters) {
  constexpr auto relaxed = std::memory_order_relaxed;
  BlockParameters p;
  p.coefficients = pair(parameters.bass_freq.load(relaxed), parameters.treb_freq.load(relaxed));
  p.keep = _mm_sub_pd(both(1.0), p.coefficients);
  const double bass = parameters.bass.load(relaxed);
  const double hi = bass * bass_limit_factor;
  p.bass = both(bass);
  p.treb = both(parameters.treb.load(relaxed));
  p.vbass_gain = both(parameters.vbass_gain.load(relaxed));
  p.vbass_phase_step = parameters.vbass_phase_step.load(relaxed);
  p.hi = both(hi);
  p.level_margin = both(std::fabs(hi) * level_factor * 0x1p-50 + DBL_MIN);
  p.lo = both(hi * -1.0);
  p.gain = both(parameters.preamp.load(relaxed) * preamp_factor);
  p.output_floor = both(-32768.0);
  p.output_ceiling = both(32767.0);
  return p;
}

// The float path's bounds: the 16-bit range as the DLL clamps, or, for hosts
// that keep the headroom, the float range, so every output stays finite. At
// other rates the outputs come over 32768.
void use_float_bounds(BlockParameters& p, FullScale full_scale, bool over_32768) {
  const double unit = over_32768 ? input_scale : 1.0;
  if (full_scale == FullScale::clip) {
    p.output_floor = both(-32768.0 * unit);
    p.output_ceiling = both(32767.0 * unit);
  } else {
    p.output_floor = both(-FLT_MAX / input_scale * unit);
    p.output_ceiling = both(FLT_MAX / input_scale * unit);
  }
}

template <typename Frames, typename Delay>
void process(const BlockParameters& p, const std::atomic<int>& vbass_enable, Registers<Delay>& r,
             const Frames& frames, int frame_count) {
  constexpr auto relaxed = std::memory_order_relaxed;
  int i = 0;
  if (frames.silent(0)) i = skip_settled_silence(r, p, vbass_enable, frames, 0, frame_count);
  // The switch is read at every frame; each setting has a loop of its own,
  // which runs until it finds the switch turned.
  bool ebs_on = vbass_enable.load(relaxed) != 0;
  while (i < frame_count) {
    i = ebs_on ? frames_with_ebs(r, p, vbass_enable, frames, i, frame_count)
               : frames_without_ebs(r, p, vbass_enable, frames, i, frame_count);
    ebs_on = !ebs_on;
  }
  flush_treble_tail(r);
  r.delay.flush_tail();
}

// At the tuned rate: the DLL's own arithmetic.
template <typename Frames>
void process(const BlockParameters& p, const ToneParameters& parameters, ProcessorState& state, const Frames& frames,
             int frame_count) {
  Registers<InterleavedDelay> r = load<InterleavedDelay>(state);
  std::memcpy(r.delay.line, state.delay, sizeof state.delay);
  process(p, parameters.vbass_enable, r, frames, frame_count);
  std::memcpy(state.delay, r.delay.line, sizeof state.delay);
  store(r, state);
}

// Hosts may run with subnormals flushed to zero or another rounding mode; the
// arithmetic is exact only in the default mode, so it runs in that one.
class DefaultFloatingPointMode {
 public:
  DefaultFloatingPointMode() : host_mode_(_mm_getcsr()) { _mm_setcsr(default_sse_mode | (host_mode_ & _MM_EXCEPT_MASK)); }
  ~DefaultFloatingPointMode() { _mm_setcsr(host_mode_); }

 private:
  unsigned host_mode_;
};
}  // namespace

int process_samples(const ToneParameters& parameters, ProcessorState& state, short* samples,
                    int frame_count, int bits_per_sample, int channel_count) {
  if (bits_per_sample != 16 || channel_count != 2 || frame_count <= 0) return frame_count;
  process(block_parameters(parameters), parameters, state, ShortFrames{samples}, frame_count);
  return frame_count;
}

void process_float(const ToneParameters& parameters, ProcessorState& state, const float* in_left,
                   const float* in_right, float* out_left, float* out_right, int frame_count, FullScale full_scale) {
  if (frame_count <= 0) return;
  const DefaultFloatingPointMode mode;
  BlockParameters p = block_parameters(parameters);
  use_float_bounds(p, full_scale, false);
  process(p, parameters, state, FloatFrames{in_left, in_right, out_left, out_right}, frame_count);
}

namespace {
void use_rate_timing(BlockParameters& p, const RateTiming& timing) {
  p.smoother_new = both(timing.smoother_new);
  p.smoother_old = both(timing.smoother_old);
  p.level_decay = both(timing.level_decay);
  fold_rate_products(p);
}

template <typename Delay>
Registers<Delay> load_at_rate(const ProcessorState& state, const RateTiming& timing, RateDelayState& delay_state) {
  Registers<Delay> r = load<Delay>(state);
  r.delay.s = &delay_state;
  r.delay.position = delay_state.position & (RateDelayState::length - 1);
  r.cos_now = state.vbass_recurrence[0];
  r.cos_before = state.vbass_recurrence[1];
  r.delay.x1 = _mm_loadu_pd(delay_state.in_1);
  r.delay.x2 = _mm_loadu_pd(delay_state.in_2);
  r.delay.y1 = _mm_loadu_pd(delay_state.out_1);
  r.delay.y2 = _mm_loadu_pd(delay_state.out_2);
  for (int j = 0; j < 2; ++j) r.delay.back[j] = &delay_state.ring[RateDelayState::length - timing.delay_whole[j]][j];
  r.delay.b0 = pair(timing.delay_b0[0], timing.delay_b0[1]);
  r.delay.b1 = pair(timing.delay_b1[0], timing.delay_b1[1]);
  r.delay.b2 = pair(timing.delay_b2[0], timing.delay_b2[1]);
  r.delay.a1 = pair(timing.delay_a1[0], timing.delay_a1[1]);
  r.delay.a2 = pair(timing.delay_a2[0], timing.delay_a2[1]);
  return r;
}

// The oscillator's recurrence for a block at another rate, taken from the
// phase where a glide or the start left none; 2 cos of the step is kept for
// as long as the step stays.
void start_recurrence(BlockParameters& p, Registers<HeldFractionalDelay>& r, ProcessorState& state) {
  if (r.cos_now == 0.0 && r.cos_before == 0.0) restart_recurrence(r, p.vbass_phase_step);
  if (state.vbass_recurrence_step != p.vbass_phase_step || state.vbass_twice_cos_step == 0.0) {
    state.vbass_recurrence_step = p.vbass_phase_step;
    state.vbass_twice_cos_step = 2.0 * phase_cosine(p.vbass_phase_step);
  }
  p.twice_cos_step = state.vbass_twice_cos_step;
}

template <typename Delay>
void store_at_rate(const Registers<Delay>& r, ProcessorState& state, RateDelayState& delay_state) {
  delay_state.position = r.delay.position;
  _mm_storeu_pd(delay_state.in_1, r.delay.x1);
  _mm_storeu_pd(delay_state.in_2, r.delay.x2);
  _mm_storeu_pd(delay_state.out_1, r.delay.y1);
  _mm_storeu_pd(delay_state.out_2, r.delay.y2);
  state.vbass_recurrence[0] = r.cos_now;
  state.vbass_recurrence[1] = r.cos_before;
  store(r, state);
}

// c, c^2, c^3 and c^4: what stages 0 to 3 are held divided by.
void stage_powers(double c, double power[4]) {
  power[0] = c;
  for (int k = 1; k < 4; ++k) power[k] = power[k - 1] * c;
}

// Cascade j's stages: 0 bass, 1 treble.
double* stages_of(ProcessorState& state, int j) { return j == 0 ? state.bass_lp : state.treb_lp; }

// Cascade j back to its values themselves.
void unscale_stages(ProcessorState& state, int j) {
  if (state.stage_scale[j] == 0.0) return;
  double* lp = stages_of(state, j);
  double power[4];
  stage_powers(state.stage_scale[j], power);
  for (int k = 0; k < 4; ++k) lp[k] *= power[k];
  state.stage_scale[j] = 0.0;
}

// A coefficient this small (a corner far below a thousandth of a hertz) passes
// nothing audible, and below it the powers would leave the double range; the
// held stages take this one instead.
constexpr double least_scaled_coefficient = 0x1p-200;

// With the controls held, the stages run scaled by their coefficients' powers.
// The state stays scaled from block to block, and is rescaled only when a
// coefficient changes, so the blocks' lengths change no result.
void hold_stages_scaled(BlockParameters& p, ProcessorState& state) {
  const double c[2] = {std::fmax(lane0(p.coefficients), least_scaled_coefficient),
                       std::fmax(lane1(p.coefficients), least_scaled_coefficient)};
  double last_power[2];
  for (int j = 0; j < 2; ++j) {
    double power[4];
    stage_powers(c[j], power);
    last_power[j] = power[3];
    if (state.stage_scale[j] == c[j]) continue;
    unscale_stages(state, j);
    double* lp = stages_of(state, j);
    for (int k = 0; k < 4; ++k) lp[k] /= power[k];
    state.stage_scale[j] = c[j];
  }
  p.coefficients = pair(c[0], c[1]);
  p.keep = _mm_sub_pd(both(1.0), p.coefficients);
  p.bass_new = _mm_mul_pd(p.bass_new, both(last_power[0]));
  p.treb_last_scale = both(last_power[1]);
}
}  // namespace

void process_float_at_rate(const ToneParameters& parameters, const RateTiming& timing, ProcessorState& state,
                           RateDelayState& delay_state, const float* in_left, const float* in_right,
                           float* out_left, float* out_right, int frame_count, FullScale full_scale) {
  if (frame_count <= 0) return;
  const DefaultFloatingPointMode mode;
  BlockParameters p = block_parameters(parameters);
  use_rate_timing(p, timing);
  use_float_bounds(p, full_scale, true);
  hold_stages_scaled(p, state);
  Registers<HeldFractionalDelay> r = load_at_rate<HeldFractionalDelay>(state, timing, delay_state);
  start_recurrence(p, r, state);
  process(p, parameters.vbass_enable, r, RateFloatFrames{in_left, in_right, out_left, out_right}, frame_count);
  store_at_rate(r, state, delay_state);
}

void process_float_gliding(ParameterGlide& glide, const RateTiming* timing, ProcessorState& state,
                           RateDelayState& delay_state, const float* in_left, const float* in_right,
                           float* out_left, float* out_right, int frame_count, FullScale full_scale) {
  if (frame_count <= 0) return;
  const DefaultFloatingPointMode mode;
  BlockParameters p{};
  use_float_bounds(p, full_scale, timing != nullptr);
  for (int j = 0; j < 2; ++j) unscale_stages(state, j);
  if (timing) {
    use_rate_timing(p, *timing);
    Registers<FractionalDelay> r = load_at_rate<FractionalDelay>(state, *timing, delay_state);
    frames_gliding(r, p, glide, RateFloatFrames{in_left, in_right, out_left, out_right}, frame_count);
    store_at_rate(r, state, delay_state);
  } else {
    Registers<InterleavedDelay> r = load<InterleavedDelay>(state);
    std::memcpy(r.delay.line, state.delay, sizeof state.delay);
    frames_gliding(r, p, glide, FloatFrames{in_left, in_right, out_left, out_right}, frame_count);
    std::memcpy(state.delay, r.delay.line, sizeof state.delay);
    store(r, state);
  }
}

// The DLL's line holds, after frame n, {L(n−1), R(n), L(n)}: the left output
// reads two frames back, the right one. At 44100 the rate path delays the
// left by its allpass's b2 (x two frames back) and the right by its b1 (x one
// frame back), with no whole frames from the ring and no feedback.
void carry_state_to_rate_path(ProcessorState& state, RateDelayState& delay_state) {
  delay_state = RateDelayState{};
  delay_state.in_1[0] = state.delay[2];
  delay_state.in_1[1] = state.delay[1];
  delay_state.in_2[0] = state.delay[0];
  state.vbass_recurrence[0] = state.vbass_recurrence[1] = 0.0;  // taken afresh from the phase
}

void carry_state_to_tuned_path(ProcessorState& state, const RateDelayState& delay_state) {
  for (int j = 0; j < 2; ++j) unscale_stages(state, j);
  state.delay[0] = delay_state.in_2[0];
  state.delay[1] = delay_state.in_1[1];
  state.delay[2] = delay_state.in_1[0];
}

// The player may call with a stack aligned to 4 bytes only; the pairs need 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
int modify_samples(DspModule*, short* samples, int frame_count, int bits_per_sample,
                   int channel_count, int) {
  return process_samples(tone_parameters, processor_state, samples, frame_count, bits_per_sample,
                         channel_count);
}
