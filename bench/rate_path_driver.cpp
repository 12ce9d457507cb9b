// Runs the Linux plug-ins' float path over seconds of loud noise in blocks of
// 64 at the window's default settings, for instruction counting under
// callgrind (--toggle-collect='process_float*'):
//   rate_path_driver EBS(0|1) SECONDS [RATE]
// RATE 44100 runs the tuned path (process_float); any other rate, the rate
// path with the values derived for it. The default is 48000.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rate_path_driver EBS SECONDS [RATE]\n");
    return 2;
  }
  const double rate = argc > 3 ? std::atof(argv[3]) : 48000.0;
  const bool tuned = rate == tuned_frames_per_second;
  constexpr int block = 64;
  const int frames = static_cast<int>(std::atof(argv[2]) * rate) / block * block;

  static SampleRateMap map;  // large
  derive_sample_rate_map(map, rate);
  ToneParameters parameters{};
  const ToneSettings defaults = default_tone_settings();
  for (int k = 0; k < 7; ++k) {
    if (tuned)
      set_tone_parameter(parameters, k + 1, defaults.percent[k]);
    else
      set_tone_parameter_at_rate(parameters, map, k + 1, defaults.percent[k]);
  }
  parameters.vbass_enable = std::atoi(argv[1]);
  const RateTiming& timing = map.timing[defaults.percent[3 - 1]];

  std::vector<float> left(frames), right(frames);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int i = 0; i < frames; ++i) {
    left[i] = noise(rng);
    right[i] = noise(rng);
  }
  ProcessorState state{};
  RateDelayState delay_state{};
  for (int i = 0; i < frames; i += block) {
    if (tuned)
      process_float(parameters, state, &left[i], &right[i], &left[i], &right[i], block);
    else
      process_float_at_rate(parameters, timing, state, delay_state, &left[i], &right[i], &left[i], &right[i], block);
  }
  std::printf("%d frames\n", frames);
  return 0;
}
