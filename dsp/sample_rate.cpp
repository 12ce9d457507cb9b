#include "dsp/sample_rate.h"

#include <cmath>

namespace {
constexpr double lowest_rate = 8000.0, highest_rate = 192000.0;
constexpr double tuned_smoother_old = 0.9;
constexpr double tuned_level_decay = 0.000001;
// The shortest fraction the allpass is given: its pole nears −1 as the
// fraction nears zero.
constexpr double shortest_fraction = 0.1;

// A one-pole stage x += c × (u − x) lags its input by (1 − c) ÷ c steps at low
// frequencies; scaling that lag with the rate keeps it the same in seconds,
// and with it the stage's response across the audio band.
double same_lag_coefficient(double tuned, double ratio) {
  const double lag = (1.0 - tuned) / tuned * ratio;
  return 1.0 / (1.0 + lag);
}

// The two cascades run on the interleaved stream, right sample then left, so
// at the first pass of a frame (the left output) the stream's left samples
// lie half a frame earlier than the right ones, and at the second pass half a
// frame later. With the same signal on both inputs the cascade's output lags
// by its own lag plus a quarter frame at the first pass, minus a quarter at the
// second. The tuned delays are 2 frames (left) and 1 (right); the high band is
// their difference from the cascade, so each delay keeps its distance from the
// cascade in seconds: the quarter frames are taken at the host's rate.
constexpr double tuned_delay[2] = {2.0, 1.0};
constexpr double pass_offset[2] = {0.25, -0.25};

void set_delay(RateTiming& timing, int output, double frames) {
  if (frames < shortest_fraction) frames = shortest_fraction;
  int whole = frames < 0.5 ? 0 : static_cast<int>(std::floor(frames - 0.5));
  const double fraction = frames - whole;  // in [0.5, 1.5) but at the shortest delays
  timing.delay_whole[output] = whole;
  timing.delay_allpass[output] = (1.0 - fraction) / (1.0 + fraction);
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
    map.bass_coefficient[percent] = same_lag_coefficient(tuned.bass_freq.load(), ratio);
    map.treble_coefficient[percent] = same_lag_coefficient(tuned.treb_freq.load(), ratio);

    RateTiming& timing = map.timing[percent];
    // The smoother keeps its time constant: the same pole per second.
    timing.smoother_old = std::pow(tuned_smoother_old, 1.0 / ratio);
    timing.smoother_new = 1.0 - timing.smoother_old;
    timing.level_decay = tuned_level_decay / ratio;
    for (int output = 0; output < 2; ++output)
      set_delay(timing, output, (tuned_delay[output] - pass_offset[output]) * ratio + pass_offset[output]);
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
