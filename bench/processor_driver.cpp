// Runs the processor over seconds of loud noise in blocks of 576, for
// instruction counting under callgrind:
//   processor_driver EBS(0|1) SECONDS [silent]
// With "silent" the second half of the run is silence after loud noise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: processor_driver EBS SECONDS [silent]\n");
    return 2;
  }
  ToneSettings settings = default_tone_settings();
  settings.vbass_enable = std::atoi(argv[1]);
  ToneParameters parameters{};
  apply_tone_settings(parameters, settings);
  ProcessorState state{};
  const int frames = std::atoi(argv[2]) * 44100 / player_block_frames * player_block_frames;
  const bool silent_tail = argc > 3 && std::strcmp(argv[3], "silent") == 0;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> dist(-32768, 32767);
  std::vector<short> samples(2 * static_cast<size_t>(frames));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = silent_tail && i >= samples.size() / 2 ? 0 : static_cast<short>(dist(rng));
  for_each_block(frames, player_block_frames, [&](int start, int n) {
    process_samples(parameters, state, samples.data() + 2 * start, n, 16, 2);
  });
  long long sum = 0;
  for (short s : samples) sum += s;
  std::printf("%d frames, checksum %lld\n", frames, sum);
  return 0;
}
