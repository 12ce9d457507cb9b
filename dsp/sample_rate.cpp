#include "dsp/sample_rate.h"

#include <cmath>

namespace {
constexpr double lowest_rate = 8000.0, highest_rate = 768000.0;
constexpr double tuned_smoother_old = 0.9;
constexpr double tuned_level_decay = 0.000001;

// The two cascades run on the interleaved stream, right sample then left, two
// steps per frame. A stage x += c × (u − x) lags its input by k = (1 − c) ÷ c
// steps on average, spread with a variance of k(1 + k) steps²; the same signal
// on both inputs reaches a cascade as pairs of equal samples, which adds a
// quarter step². Over the four stages the lag is 4k and the variance
// 4k(1 + k) + 1/4. At another rate a step is shorter: the stage that keeps the
// variance in seconds keeps the response's shape across the audio band, and
// its lag moves by 4(k' − k·ratio) steps, which the treble delay takes up.
constexpr double pair_variance = 0.25;

double stage_lag(double coefficient) { return (1.0 - coefficient) / coefficient; }

double same_spread_lag(double tuned_coefficient, double ratio) {
  const double k = stage_lag(tuned_coefficient);
  const double stage_variance = ((4.0 * k * (1.0 + k) + pair_variance) * ratio * ratio - pair_variance) / 4.0;
  return (std::sqrt(1.0 + 4.0 * stage_variance) - 1.0) / 2.0;  // k'(1 + k') = stage_variance
}

// The treble path's high band is a delayed input less the treble cascade, so
// each output's delay keeps its distance in seconds from the cascade's lag.
// At the first pass of a frame (the left output) the stream's left samples lie
// half a frame before the right ones, at the second half a frame after: with
// equal inputs the cascade lags a quarter frame more at the first pass, a
// quarter less at the second, and those quarters are frames at the host's
// rate. The tuned delays are 2 frames (left) and 1 (right).
constexpr double tuned_delay[2] = {2.0, 1.0};
constexpr double pass_offset[2] = {0.25, -0.25};

// A delay of `frames` as whole frames and an allpass for the rest: the
// second-order maximally flat one, whose delay stays even up to high
// frequencies, for 1.1 to 2.1 frames; below that the first-order one. Each
// keeps a tenth of a frame clear of the delay where its pole reaches −1.
constexpr double shortest_second_order = 1.1, shortest_first_order = 0.1;

void set_delay(RateTiming& t, int output, double frames) {
  if (frames < shortest_first_order) frames = shortest_first_order;
  if (frames >= shortest_second_order) {
    const int whole = static_cast<int>(std::floor(frames - shortest_second_order));
    const double d = frames - whole;
    const double a1 = -2.0 * (d - 2.0) / (d + 1.0);
    const double a2 = (d - 1.0) * (d - 2.0) / ((d + 1.0) * (d + 2.0));
    t.delay_whole[output] = whole;
    t.delay_b0[output] = a2;
    t.delay_b1[output] = a1;
    t.delay_b2[output] = 1.0;
    t.delay_a1[output] = a1;
    t.delay_a2[output] = a2;
  } else {
    const double a = (1.0 - frames) / (1.0 + frames);
    t.delay_whole[output] = 0;
    t.delay_b0[output] = a;
    t.delay_b1[output] = 1.0;
    t.delay_b2[output] = 0.0;
    t.delay_a1[output] = a;
    t.delay_a2[output] = 0.0;
  }
}
}  // namespace

void derive_sample_rate_map(SampleRateMap& map, double rate) {
  if (!(rate >= lowest_rate)) rate = lowest_rate;
  if (rate > highest_rate) rate = highest_rate;
  map.rate = rate;
  const double ratio = rate / tuned_frames_per_second;

  ToneParameters tuned{};
  for (int percent = 0; percent < slider_positions; ++percent) {
    set_tone_parameter(tuned, 1, percent);
    set_tone_parameter(tuned, 3, percent);
    map.bass_coefficient[percent] = 1.0 / (1.0 + same_spread_lag(tuned.bass_freq.load(), ratio));
    const double treble_lag = same_spread_lag(tuned.treb_freq.load(), ratio);
    map.treble_coefficient[percent] = 1.0 / (1.0 + treble_lag);

    RateTiming& timing = map.timing[percent];
    // The smoother keeps its time constant: the same pole per second.
    timing.smoother_old = std::pow(tuned_smoother_old, 1.0 / ratio);
    timing.smoother_new = 1.0 - timing.smoother_old;
    timing.level_decay = tuned_level_decay / ratio;
    // The cascade's lag moved by 4(k' − k·ratio) steps, half as many frames.
    const double moved = 2.0 * (treble_lag - stage_lag(tuned.treb_freq.load()) * ratio);
    for (int output = 0; output < 2; ++output)
      set_delay(timing, output, (tuned_delay[output] - pass_offset[output]) * ratio + pass_offset[output] + moved);
  }
}

void set_tone_parameter_at_rate(ToneParameters& parameters, const SampleRateMap& map, int number, int percent) {
  if (percent < 0) percent = 0;
  if (percent > slider_positions - 1) percent = slider_positions - 1;
  set_tone_parameter(parameters, number, percent);
  constexpr auto relaxed = std::memory_order_relaxed;
  switch (number) {
    case 1: parameters.bass_freq.store(map.bass_coefficient[percent], relaxed); break;
    case 3: parameters.treb_freq.store(map.treble_coefficient[percent], relaxed); break;
    case 6:
      parameters.vbass_phase_step.store(parameters.vbass_freq.load(relaxed) * vbass_phase_wrap / map.rate, relaxed);
      break;
    default: break;
  }
}
