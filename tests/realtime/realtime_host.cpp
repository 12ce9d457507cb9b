// realtime_host lv2|ladspa LIBRARY [BLOCKS]: loads a plug-in library as hosts
// do and runs two instances of it (at 44100 and 96000 frames per second) from
// a function the realtime sanitizer holds to real-time rules: any allocation,
// lock or blocking system call inside the plug-in's run ends the program with
// the sanitizer's report. Blocks are 0 to 8192 frames; every block changes
// every control (in and out of range, fractional, NaN) and the input mixes
// music-like signal with silence, subnormal numbers, NaN and infinities.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "plugins/stereo_plugin.h"
#include "tests/native/plugins/plugin_library.h"

namespace {
constexpr unsigned max_frames = 8192;

struct Random {
  unsigned long long state;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

struct Ports {
  std::vector<float> audio[4] = {std::vector<float>(max_frames), std::vector<float>(max_frames),
                                 std::vector<float>(max_frames), std::vector<float>(max_frames)};
  float control[stereo_plugin::control_count] = {};
};

float control_value(Random& random) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float edges[] = {nan, inf, -inf, -1, 0, 100, 101, 1e30f, 0.5f, 99.5f};
  if (random.next(4) == 0) return edges[random.next(10)];
  return static_cast<float>(random.next(14000)) / 100.0f - 20.0f;  // -20 ... 120, fractional
}

// Stretches of signal and of each awkward value, a few hundred frames each.
void fill_input(Random& random, std::vector<float>& samples, unsigned frames, unsigned block) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (unsigned i = 0; i < frames;) {
    const unsigned kind = random.next(8), end = std::min(frames, i + 1 + random.next(600));
    for (; i < end; ++i) {
      const float t = static_cast<float>(block * max_frames + i);
      switch (kind) {
        case 0: samples[i] = 0; break;
        case 1: samples[i] = (i & 1 ? -1 : 1) * 1e-40f; break;  // subnormal
        case 2: samples[i] = nan; break;
        case 3: samples[i] = i & 1 ? inf : -inf; break;
        case 4: samples[i] = 1e30f; break;
        default: samples[i] = 0.7f * std::sin(0.006f * t) + 0.2f * std::sin(0.37f * t); break;
      }
    }
  }
}

// Everything the plug-in does per block happens in here.
void run_both(const PluginInstance& first, const PluginInstance& second, unsigned frames) [[clang::nonblocking]] {
  run(first, frames);
  run(second, frames);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: realtime_host lv2|ladspa LIBRARY [BLOCKS]\n");
    return 2;
  }
  const std::string kind_name = argv[1];
  const PluginLibrary plugin =
      load_plugin_library(kind_name == "lv2" ? PluginKind::lv2 : PluginKind::ladspa, argv[2]);
  if (!plugin.loaded()) {
    std::fprintf(stderr, "realtime_host: %s\n", plugin.error.c_str());
    return 1;
  }
  const unsigned blocks = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 4000;

  Ports ports[2];
  PluginInstance instances[2] = {instantiate(plugin, 44100), instantiate(plugin, 96000)};
  for (int n = 0; n < 2; ++n) {
    if (!instances[n].handle) {
      std::fprintf(stderr, "realtime_host: instantiate failed\n");
      return 1;
    }
    for (unsigned port = 0; port < 4; ++port) connect_port(instances[n], port, ports[n].audio[port].data());
    for (unsigned k = 0; k < stereo_plugin::control_count; ++k) connect_port(instances[n], stereo_plugin::first_slider + k, &ports[n].control[k]);
    activate(instances[n]);
  }

  Random random{12345};
  unsigned long long frames_run = 0;
  unsigned not_finite = 0;
  for (unsigned block = 0; block < blocks; ++block) {
    const unsigned frames = block % 16 == 0 ? 0 : block % 16 == 1 ? max_frames : random.next(max_frames + 1);
    for (Ports& p : ports) {
      for (float& c : p.control) c = control_value(random);
      fill_input(random, p.audio[stereo_plugin::in_left], frames, block);
      fill_input(random, p.audio[stereo_plugin::in_right], frames, block);
    }
    run_both(instances[0], instances[1], frames);
    frames_run += frames;
    for (const Ports& p : ports)
      for (unsigned i = 0; i < frames; ++i)
        not_finite += !std::isfinite(p.audio[stereo_plugin::out_left][i]) +
                      !std::isfinite(p.audio[stereo_plugin::out_right][i]);
  }
  for (PluginInstance& i : instances) {
    deactivate(i);
    cleanup(i);
  }
  std::printf("%s: %u blocks, %llu frames in each of 2 instances, no real-time violation; %u output samples not finite\n",
              kind_name.c_str(), blocks, frames_run, not_finite);
  return not_finite == 0 ? 0 : 1;
}
