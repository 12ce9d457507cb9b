// The audio path per frame: EBS off and on, three block sizes, 16-bit and
// float samples, and the cost of a silence tail against loud material.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "plugins/stereo_plugin.h"
#include "settings/slider_settings.h"

namespace {

// One instance with the default settings, from the zero state.
struct Instance {
  ToneParameters parameters{};
  ProcessorState state{};
  explicit Instance(int ebs) {
    ToneSettings settings = default_tone_settings();
    settings.vbass_enable = ebs;
    apply_tone_settings(parameters, settings);
  }
  void process(short* samples, int frames) { process_samples(parameters, state, samples, frames, 16, 2); }
};

std::vector<short> noise(int frames) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> dist(-32768, 32767);
  std::vector<short> s(2 * static_cast<size_t>(frames));
  for (short& x : s) x = static_cast<short>(dist(rng));
  return s;
}

// Loud noise through blocks of `block` frames; the input is restored outside
// the timing so every block sees the same signal.
void BM_Process(benchmark::State& state) {
  const int ebs = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  Instance instance(ebs);
  const int frames = 1 << 16;
  const std::vector<short> source = noise(frames);
  std::vector<short> work = source;
  for (auto _ : state) {
    for (int start = 0; start + block <= frames; start += block) instance.process(work.data() + 2 * start, block);
    benchmark::DoNotOptimize(work.data());
    state.PauseTiming();
    work = source;
    state.ResumeTiming();
  }
  const double processed = static_cast<double>(state.iterations()) * (frames / block * block);
  state.counters["frames_per_s"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
  state.counters["ns_per_frame"] = benchmark::Counter(
      processed * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Process)->ArgNames({"ebs", "block"})->ArgsProduct({{0, 1}, {64, 576, 8192}});

// Interleaved 16-bit samples as the float channels a Linux host hands over.
void split_channels(const std::vector<short>& source, std::vector<float>& left, std::vector<float>& right) {
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = source[2 * i] / 32768.0f;
    right[i] = source[2 * i + 1] / 32768.0f;
  }
}

// The same noise as float channels, as the Linux plug-ins get it, processed in
// place like a host's buffers.
void BM_ProcessFloat(benchmark::State& state) {
  const int ebs = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  Instance instance(ebs);
  const int frames = 1 << 16;
  const std::vector<short> source = noise(frames);
  std::vector<float> left(frames), right(frames);
  for (auto _ : state) {
    state.PauseTiming();
    split_channels(source, left, right);
    state.ResumeTiming();
    for (int start = 0; start + block <= frames; start += block)
      process_float(instance.parameters, instance.state, &left[start], &right[start], &left[start],
                    &right[start], block);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  const double processed = static_cast<double>(state.iterations()) * (frames / block * block);
  state.counters["ns_per_frame"] = benchmark::Counter(
      processed * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessFloat)->ArgNames({"ebs", "block"})->ArgsProduct({{0, 1}, {64, 576, 8192}});

// A Linux plug-in instance at a host rate, the window's defaults with EBS as
// given, loud noise in place in blocks; before each block, move sets the
// controls as a host would. What the frames cost, as the counter ns_per_frame.
template <class Move>
void run_plugin_in_blocks(benchmark::State& state, double rate, int block, float ebs, Move move) {
  stereo_plugin::Instance instance(rate);
  ToneSettings settings = default_tone_settings();
  float controls[stereo_plugin::control_count];
  for (unsigned k = 0; k < stereo_plugin::slider_count; ++k) controls[k] = static_cast<float>(settings.percent[k]);
  controls[stereo_plugin::slider_count] = ebs;
  for (unsigned k = 0; k < stereo_plugin::control_count; ++k)
    instance.connect(stereo_plugin::first_slider + k, &controls[k]);
  const int frames = 1 << 16;
  const std::vector<short> source = noise(frames);
  std::vector<float> left(frames), right(frames);
  for (auto _ : state) {
    state.PauseTiming();
    split_channels(source, left, right);
    state.ResumeTiming();
    for (int start = 0; start + block <= frames; start += block) {
      move(controls);
      instance.connect(stereo_plugin::in_left, &left[start]);
      instance.connect(stereo_plugin::in_right, &right[start]);
      instance.connect(stereo_plugin::out_left, &left[start]);
      instance.connect(stereo_plugin::out_right, &right[start]);
      instance.run(block);
    }
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  const double processed = static_cast<double>(state.iterations()) * (frames / block * block);
  state.counters["ns_per_frame"] = benchmark::Counter(
      processed * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// At a host rate (arg 0: 44100 runs the DLL's arithmetic, any other the
// rate-true path), controls held, in blocks of 512: what the rate costs per
// frame, side by side.
void BM_PluginAtRate(benchmark::State& state) {
  run_plugin_in_blocks(state, static_cast<double>(state.range(0)), 512, static_cast<float>(state.range(1)),
                       [](float*) {});
}
BENCHMARK(BM_PluginAtRate)->ArgNames({"rate", "ebs"})->ArgsProduct({{44100, 48000, 96000}, {0, 1}});

// The same while a host moves a control at every block of 64 (a slider
// dragged to and fro, arg 1: the slider's index), so the instance glides all
// the time: what automation costs per frame.
void BM_PluginGliding(benchmark::State& state) {
  const unsigned moved = static_cast<unsigned>(state.range(1));
  int step = 0;
  run_plugin_in_blocks(state, static_cast<double>(state.range(0)), 64, 1.0f, [&](float* controls) {
    controls[moved] = static_cast<float>(10 + (step++ % 160 < 80 ? step % 80 : 80 - step % 80));
  });
}
BENCHMARK(BM_PluginGliding)->ArgNames({"rate", "slider"})->ArgsProduct({{44100, 48000}, {1}});

// The whole blocks of the signal's first `frames` frames, as the player hands them over.
void play(Instance& instance, std::vector<short>& samples, int frames) {
  for_each_block(frames / player_block_frames * player_block_frames, player_block_frames,
                 [&](int start, int n) { instance.process(samples.data() + 2 * start, n); });
}

// After ten seconds of loud noise, the cost of silence (arg 1) against more
// loud noise (arg 0), in blocks of 576.
void BM_SilenceTail(benchmark::State& state) {
  const bool silent = state.range(1) != 0;
  Instance instance(static_cast<int>(state.range(0)));
  std::vector<short> loud = noise(441000);
  play(instance, loud, 441000);
  // Two seconds in: past the first second, in which the filters settle.
  std::vector<short> tail = silent ? std::vector<short>(2 * 88200, 0) : noise(88200);
  const std::vector<short> source = tail;
  play(instance, tail, 88200);
  const int frames = player_block_frames * 64;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(tail.data(), source.data(), 2 * sizeof(short) * frames);
    state.ResumeTiming();
    play(instance, tail, frames);
    benchmark::DoNotOptimize(tail.data());
  }
  const double processed = static_cast<double>(state.iterations()) * frames;
  state.counters["ns_per_frame"] = benchmark::Counter(
      processed * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SilenceTail)->ArgNames({"ebs", "silent"})->ArgsProduct({{0, 1}, {0, 1}});

// The bound: stage 1 of the cascades takes each input after the stage's own
// previous value, x += c × (u − x), twice per frame, so no frame can finish
// faster than two of these dependent steps (subtract, multiply, add) on this core.
void BM_StageRecurrence(benchmark::State& state) {
  double x = 0.0, c = 0.008997;
  const int steps = 1 << 16;
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      const double u = (i & 1) ? 0.25 : -0.25;
      x += c * (u - x);
      benchmark::DoNotOptimize(c);
    }
    benchmark::DoNotOptimize(x);
  }
  const double frames = static_cast<double>(state.iterations()) * steps / 2;
  state.counters["ns_per_frame"] = benchmark::Counter(
      frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StageRecurrence);

}  // namespace

BENCHMARK_MAIN();
