// What depends on time in the processor, derived for a host's frame rate so
// that the sound at that rate is the sound at 44100 frames per second, which
// the processor's constants are tuned for. Derived once per instance; nothing
// here runs per block.
#pragma once
#include "dsp/tone_parameters.h"

// The processor's own rate: at it, every derived value is the constant itself.
constexpr double tuned_frames_per_second = 44100.0;

// The per-frame steps a block needs at a rate other than the tuned one.
struct RateTiming {
  double smoother_new, smoother_old;  // the bass smoother's weights
  double level_decay;                 // the EBS level's fall per frame
  // The treble path's delay per output (index 0 left, 1 right), each on its
  // own input channel's history: whole frames back, then an allpass filter
  // y = b0·x + b1·x₋₁ + b2·x₋₂ − a1·y₋₁ − a2·y₋₂ for the rest.
  int delay_whole[2];
  double delay_b0[2], delay_b1[2], delay_b2[2], delay_a1[2], delay_a2[2];
};

// The fractional delays' state, per instance: each channel's input goes
// through its allpass filter first, and the whole frames are taken from a ring
// of the filters' outputs (the same sound as delaying first: both parts are
// linear and time-invariant), so both channels share one ring.
struct RateDelayState {
  static constexpr int length = 64;  // a power of two beyond the longest delay (about 48 frames at 768 kHz)
  // The filters' outputs, left and right, by frame; the second half repeats
  // the first, so that reading back needs no wrap.
  double ring[2 * length][2];
  double in_1[2], in_2[2];           // the filters' last two inputs
  double out_1[2], out_2[2];         // and outputs
  unsigned position;
};

constexpr int slider_positions = 101;  // whole percentages 0…100

// Everything a rate changes, for every slider position that depends on it.
struct SampleRateMap {
  double rate;
  double bass_coefficient[slider_positions];    // by Bass Freq
  double treble_coefficient[slider_positions];  // by Treb Freq
  RateTiming timing[slider_positions];          // by Treb Freq: the delay follows the treble corner
};

// Fills `map` for `rate` frames per second (held to 8000…768000: below 8000 the corners, the
// delay and the EBS tone take the 8000 values and move down in proportion).
void derive_sample_rate_map(SampleRateMap& map, double rate);

// set_tone_parameter at the map's rate: the corners and the EBS step take
// their derived values; a percentage beyond 0…100 is held to the range.
void set_tone_parameter_at_rate(ToneParameters& parameters, const SampleRateMap& map, int number, int percent);
