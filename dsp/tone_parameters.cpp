#include "dsp/tone_parameters.h"

namespace {
// One period of the enhanced-bass tone per 44100 / vbass_freq frames.
constexpr double frames_per_second = 44100.0;

double phase_step(double frequency) { return frequency * vbass_phase_wrap / frames_per_second; }
}  // namespace

ToneParameters tone_parameters = {
    0.002357,  // bass_freq
    10.5,      // bass
    0.183077,  // treb_freq
    0.9,       // treb
    1.0,       // preamp
    65.0,      // vbass_freq
    0.0,       // vbass_phase_step: derived at load, below
    0.5,       // vbass_gain
    0,         // vbass_enable
};

namespace {
// Derives the oscillator step from the load value of the frequency when the
// library loads, before any host call.
const bool phase_step_ready = [] {
  tone_parameters.vbass_phase_step.store(
      phase_step(tone_parameters.vbass_freq.load(std::memory_order_relaxed)),
      std::memory_order_relaxed);
  return true;
}();
}  // namespace

void set_tone_parameter(ToneParameters& parameters, int number, int percent) {
  const double v = percent;
  const double p = v / 100.0;
  constexpr auto relaxed = std::memory_order_relaxed;
  switch (number) {
    case 1: parameters.bass_freq.store(v * 8.0 / 100000.0 + 0.002357, relaxed); break;
    case 2: parameters.bass.store(p * 7.0, relaxed); break;
    case 3: parameters.treb_freq.store((v + v) / 1000.0 + 0.183077, relaxed); break;
    case 4: parameters.treb.store(p * 3.0, relaxed); break;
    case 5: parameters.preamp.store(p + p, relaxed); break;
    case 6: {
      const double frequency = p * 40.0 + 40.0;
      parameters.vbass_freq.store(frequency, relaxed);
      parameters.vbass_phase_step.store(phase_step(frequency), relaxed);
      break;
    }
    case 7: parameters.vbass_gain.store(p + p, relaxed); break;
    default: break;
  }
}

void set_tone_parameter(int number, int percent) { set_tone_parameter(tone_parameters, number, percent); }

void apply_tone_settings(ToneParameters& parameters, const ToneSettings& settings) {
  for (int number = 1; number <= tone_parameter_count; ++number)
    set_tone_parameter(parameters, number, settings.percent[number - 1]);
  parameters.vbass_enable.store(settings.vbass_enable, std::memory_order_relaxed);
}
