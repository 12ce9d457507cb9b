// Controls moved while audio runs, as a host moves them (a fast drag, or
// automation): one step per block of 64 frames at 48 kHz, on a 60 Hz and a
// 1 kHz sine. A control that jumped block by block would add zipper noise far
// above 8 kHz; a glide adds next to none. Measured as the energy above 8 kHz in
// the left output against the same input with the control held.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/native/plugins/hosted_plugin.h"

namespace {
constexpr double rate = 48000.0;
constexpr int block_frames = 64;
constexpr int preroll_blocks = 375;  // half a second: the filters and the EBS level settle
constexpr int tail_blocks = 30;      // the glide after the last step, and a little more

// The sines with the noise of a 24-bit recording under them (without it, the
// floor above 8 kHz would be the float format's own rounding).
std::vector<float> two_sines(int frames) {
  std::vector<float> s(2 * static_cast<size_t>(frames));
  unsigned seed = 1;
  auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0x1p-22;
  };
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double x = 0.1 * std::sin(2 * M_PI * 60.0 * t) + 0.1 * std::sin(2 * M_PI * 1000.0 * t);
    s[2 * i] = static_cast<float>(x + noise());
    s[2 * i + 1] = static_cast<float>(x + noise());
  }
  return s;
}

// An 8th-order Butterworth high-pass at 8 kHz: four biquads (bilinear), the
// 1 kHz sine 140 dB down.
class HighPass {
 public:
  HighPass() {
    const double q[4] = {0.50979558, 0.60134489, 0.89997622, 2.56291545};
    const double w = 2 * M_PI * 8000.0 / rate, cw = std::cos(w), sw = std::sin(w);
    for (int k = 0; k < 4; ++k) {
      const double alpha = sw / (2 * q[k]), a0 = 1 + alpha;
      stage_[k] = {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    }
  }
  double operator()(double x) {
    for (Stage& s : stage_) {
      const double y = s.b0 * x + s.z1;
      s.z1 = s.b1 * x - s.a1 * y + s.z2;
      s.z2 = s.b2 * x - s.a2 * y;
      x = y;
    }
    return x;
  }

 private:
  struct Stage {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
  };
  Stage stage_[4];
};

// What a case moves: before each block the host sets the plug-in's controls
// for that block (0 is the first block of the measured stretch).
using Mover = std::function<void(HostedPlugin&, int block)>;

// Energy above 8 kHz in the left output over `blocks` blocks after the
// preroll, the controls at the window's defaults with EBS as given.
double energy_above_8k(PluginKind kind, int ebs, const Mover& move, int blocks) {
  HostedPlugin host(kind, rate);
  host.control[stereo_plugin::slider_count] = static_cast<float>(ebs);
  const int total = preroll_blocks + blocks;
  const std::vector<float> input = two_sines(total * block_frames);
  HighPass high;
  double energy = 0.0;
  for (int b = 0; b < total; ++b) {
    move(host, b - preroll_blocks);
    const std::vector<float> in(input.begin() + 2 * b * block_frames, input.begin() + 2 * (b + 1) * block_frames);
    const std::vector<float> out = host.run_block(in);
    for (int i = 0; i < block_frames; ++i) {
      const double y = high(out[2 * i]);
      if (b >= preroll_blocks) energy += y * y;
    }
  }
  return energy;
}

struct Sweep {
  const char* name;
  int control;  // index into HostedPlugin::control; -1: the LV2 bypass
  float from, to;
  int ebs;      // the EBS switch while another control moves
};

// The sliders one percent per block, the switches flipped once. The bass
// sliders move with EBS off: with it on, a bass level that moves at all (even
// frame by frame, in no steps) changes how the EBS level follows the bass's
// peaks, and that adds 1–3 dB above 8 kHz of the sound's own.
constexpr Sweep sweeps[] = {
    {"Bass Freq", 0, 10, 90, 0}, {"Bass Gain", 1, 10, 90, 0}, {"Treb Freq", 2, 10, 90, 1},
    {"Treb Gain", 3, 10, 90, 1}, {"Pre Amp", 4, 10, 90, 1},   {"EBS Freq", 5, 10, 90, 1},
    {"EBS Gain", 6, 10, 90, 1},  {"EBS off", 7, 1, 0, 1},     {"EBS on", 7, 0, 1, 0},
    {"bypass", -1, 1, 0, 1},     {"bypass ends", -1, 0, 1, 1},
};

float& control_of(HostedPlugin& host, int control) { return control < 0 ? host.enabled : host.control[control]; }

class MovingControls : public BuiltPluginTest {};

TEST_P(MovingControls, GlideWithoutZipperNoise) {
  for (const Sweep& sweep : sweeps) {
    if (sweep.control < 0 && GetParam() != PluginKind::lv2) continue;
    const int steps = static_cast<int>(std::fabs(sweep.to - sweep.from));
    const int blocks = std::max(steps, 1) + tail_blocks;
    auto held = [&](float value) {
      return energy_above_8k(GetParam(), sweep.ebs, [&](HostedPlugin& h, int) { control_of(h, sweep.control) = value; },
                             blocks);
    };
    const double moved = energy_above_8k(
        GetParam(), sweep.ebs,
        [&](HostedPlugin& h, int block) {
          const float direction = sweep.to > sweep.from ? 1.0f : -1.0f;
          const int done = std::clamp(block + 1, 0, std::max(steps, 1));
          control_of(h, sweep.control) = steps ? sweep.from + direction * done : (block >= 0 ? sweep.to : sweep.from);
        },
        blocks);
    // The held sound at either end: a smooth move lies between the two.
    const double held_from = held(sweep.from), held_to = held(sweep.to);
    const double reference = std::max(held_from, held_to);
    const double added_db = 10.0 * std::log10(moved / reference);
    std::printf("%-7s %-12s %+.2f dB above 8 kHz (held: %.3g, %.3g)\n", kind_name(GetParam()), sweep.name, added_db,
                held_from, held_to);
    EXPECT_LE(added_db, 1.0) << sweep.name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, MovingControls, ::testing::Values(PluginKind::lv2, PluginKind::ladspa),
                         kind_test_name);
}  // namespace
