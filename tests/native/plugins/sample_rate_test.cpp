// The LADSPA library at host rates from 48 to 768 kHz against its own sound at
// 44.1 kHz: the response to steady sines, the EBS tone's frequency, the EBS
// level's fall per second and the bass smoother's time constant; and at
// 44.1 kHz the processor's own output, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "tests/native/plugins/rate_instance.h"

namespace {

constexpr double tuned_rate = 44100.0;
constexpr double sine_amplitude = 0.05;  // well inside every level-based limit

// Third-octave steps from 20 Hz, and 16 kHz.
std::vector<double> measured_frequencies() {
  std::vector<double> f;
  for (int k = 0; k <= 28; ++k) f.push_back(20.0 * std::pow(2.0, k / 3.0));
  f.push_back(16000.0);
  return f;
}

// The ways the sines go in and the outputs each is read from.
enum Feed { same_on_both, left_only, right_only };
struct Reading {
  Feed feed;
  int output;  // 0 left, 1 right
  const char* name;
};
constexpr Reading readings[] = {
    {same_on_both, 0, "L = R, left"},
    {same_on_both, 1, "L = R, right"},
    {left_only, 0, "left only, left"},
    {right_only, 1, "right only, right"},
};

// The output's level in dB at the input's frequency: a Hann-windowed
// correlation over whole cycles after the filters have settled.
double level_db(const std::vector<float>& out, size_t first, size_t count, double frequency, double rate) {
  std::complex<double> sum = 0.0;
  double weights = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / count);
    const double n = static_cast<double>(first + i);
    sum += w * static_cast<double>(out[first + i]) * std::polar(1.0, -2.0 * M_PI * frequency * n / rate);
    weights += w;
  }
  return 20.0 * std::log10(2.0 * std::abs(sum) / weights / sine_amplitude);
}

// dB per reading and frequency for an instance at `rate` with these controls
// (EBS off). `scale` multiplies every sine's frequency: 44100 ÷ 48000 at
// 44100 is what an instance that ignored a 48 kHz rate would give. `clip` is
// the clip switch: at 44100, on runs the DLL's arithmetic, off the other rates'.
std::vector<std::vector<double>> response(unsigned long rate, int bass_freq, int treb_freq, double scale = 1.0,
                                          float clip = 1.0f) {
  int settings[stereo_plugin::control_count];
  default_controls(settings, 0);
  settings[0] = bass_freq;
  settings[2] = treb_freq;
  std::vector<std::vector<double>> levels;
  for (const Reading& reading : readings) {
    levels.emplace_back();
    for (double frequency : measured_frequencies()) {
      const double played = frequency * scale;
      const size_t settle = static_cast<size_t>(0.3 * rate);
      const double cycles = std::max(4.0, std::ceil(0.1 * played));
      const size_t count = static_cast<size_t>(std::lround(cycles * rate / played));
      std::vector<float> left(settle + count), right(settle + count), out_left, out_right;
      for (size_t i = 0; i < left.size(); ++i) {
        const float x = static_cast<float>(sine_amplitude * std::sin(2.0 * M_PI * played * i / rate));
        left[i] = reading.feed == right_only ? 0.0f : x;
        right[i] = reading.feed == left_only ? 0.0f : x;
      }
      LadspaInstance instance(rate, settings);
      instance.clip = clip;
      instance.run(left, right, out_left, out_right);
      levels.back().push_back(level_db(reading.output ? out_right : out_left, settle, count, played, rate));
    }
  }
  return levels;
}

struct Departure {
  double db = 0.0;
  std::string where;
};

// Over every reading, or those with the same sine on both inputs, or those
// with one input silent.
enum Readings { all_readings, both_inputs, one_input };

Departure largest_departure(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want,
                            Readings which = all_readings) {
  Departure d;
  const std::vector<double> frequencies = measured_frequencies();
  for (size_t r = 0; r < got.size(); ++r) {
    const bool both = readings[r].feed == same_on_both;
    if ((which == both_inputs && !both) || (which == one_input && both)) continue;
    for (size_t k = 0; k < frequencies.size(); ++k) {
      const double difference = got[r][k] - want[r][k];
      if (std::fabs(difference) > std::fabs(d.db)) {
        d.db = difference;
        d.where = std::string(readings[r].name) + " at " + std::to_string(std::lround(frequencies[k])) + " Hz";
      }
    }
  }
  return d;
}

struct Corners {
  const char* name;
  int bass_freq, treb_freq;
};
constexpr Corners corner_settings[] = {{"defaults", 83, 0}, {"both corners 0 %", 0, 0}, {"both corners 100 %", 100, 100}};

TEST(SampleRate, LibraryLoads) { ASSERT_NE(tesmar_ladspa(), nullptr) << built_plugin(PluginKind::ladspa).error; }

// The response at each rate lies within its bound of the 44.1 kHz one at every
// third octave from 20 Hz to 16 kHz, for each way of feeding the inputs.
TEST(SampleRate, ResponseMatchesTheTunedRate) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  const struct {
    unsigned long rate;
    double bound_db;
  } rates[] = {{48000, 0.1},  {88200, 0.5},  {96000, 0.5},  {192000, 1.0},
               {352800, 1.0}, {384000, 1.0}, {705600, 1.0}, {768000, 1.0}};
  for (const Corners& corners : corner_settings) {
    const auto tuned = response(44100, corners.bass_freq, corners.treb_freq);
    for (const auto& r : rates) {
      const auto got = response(r.rate, corners.bass_freq, corners.treb_freq);
      const Departure d = largest_departure(got, tuned);
      const Departure both = largest_departure(got, tuned, both_inputs), one = largest_departure(got, tuned, one_input);
      std::printf("%-20s %6lu Hz: L = R %+.3f dB (%s), one input %+.3f dB (%s)\n", corners.name, r.rate, both.db,
                  both.where.c_str(), one.db, one.where.c_str());
      EXPECT_LT(std::fabs(d.db), r.bound_db) << corners.name << " at " << r.rate << " Hz: " << d.where;
    }
  }
}

// At 44.1 kHz with the clip switch off the instance runs the other rates'
// arithmetic: the same response as the DLL's within 0.01 dB.
TEST(SampleRate, TunedRateWithoutClipSoundsAsTheDllsArithmetic) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  for (const Corners& corners : corner_settings) {
    const auto exact = response(44100, corners.bass_freq, corners.treb_freq, 1.0, 1.0f);
    const Departure d = largest_departure(response(44100, corners.bass_freq, corners.treb_freq, 1.0, 0.0f), exact);
    std::printf("%-20s 44100 Hz without clip: %+.5f dB (%s)\n", corners.name, d.db, d.where.c_str());
    EXPECT_LT(std::fabs(d.db), 0.01) << corners.name << ": " << d.where;
  }
}

// Turning the clip switch at 44.1 kHz changes the arithmetic under way: the
// filters' history goes along, so the sound after the switch is the other
// arithmetic's from the start within rounding, not a restart from silence.
TEST(SampleRate, SwitchingTheArithmeticKeepsTheHistory) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
  const size_t frames = 8 * LadspaInstance::block_frames, half = frames / 2;
  std::vector<float> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) {
    // A bass line under noise: the low band's history matters for long.
    left[i] = 0.4f * std::sin(0.006f * i) + 0.1f * sample(rng);
    right[i] = 0.4f * std::sin(0.007f * i) + 0.1f * sample(rng);
  }
  for (int ebs : {0, 1}) {
    for (float first : {0.0f, 1.0f}) {
      int settings[stereo_plugin::control_count];
      default_controls(settings, ebs);
      LadspaInstance switched(44100, settings), steady(44100, settings);
      switched.clip = first;
      steady.clip = 1.0f - first;
      std::vector<float> a_left(left.begin(), left.begin() + half), a_right(right.begin(), right.begin() + half);
      std::vector<float> b_left(left.begin() + half, left.end()), b_right(right.begin() + half, right.end());
      std::vector<float> out_left, out_right, want_left, want_right, unused_left, unused_right;
      switched.run(a_left, a_right, unused_left, unused_right);
      switched.clip = 1.0f - first;
      switched.run(b_left, b_right, out_left, out_right);
      steady.run(left, right, want_left, want_right);
      double worst = 0.0;
      for (size_t i = 0; i < half; ++i)
        worst = std::max({worst, std::fabs(double(out_left[i]) - want_left[half + i]),
                          std::fabs(double(out_right[i]) - want_right[half + i])});
      EXPECT_LT(worst, 1e-5) << "EBS " << ebs << ", clip " << first << " then " << 1.0f - first;
    }
  }
}

// The measurement sees a rate that is not taken into account: an instance
// at 44.1 kHz played sines 44.1 ÷ R times as high sounds as an instance at R
// that ignored its rate, and departs by far more than the 48 kHz bound.
TEST(SampleRate, MeasurementSeesAnIgnoredRate) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  const auto tuned = response(44100, 83, 0);
  for (double rate : {48000.0, 96000.0, 192000.0}) {
    const Departure d = largest_departure(response(44100, 83, 0, tuned_rate / rate), tuned);
    std::printf("rate ignored at %6.0f Hz, defaults: largest departure %+.2f dB (%s)\n", rate, d.db, d.where.c_str());
    EXPECT_GT(std::fabs(d.db), 0.5) << d.where;
  }
}

// The frequency of the EBS tone on a steady input, from the first and last
// rising zero crossings after the start.
double ebs_tone_frequency(unsigned long rate, int ebs_freq) {
  int settings[stereo_plugin::control_count];
  default_controls(settings, 1);
  settings[5] = ebs_freq;
  const size_t frames = 3 * rate;
  std::vector<float> in(frames, 0.1f), out_left, out_right;
  LadspaInstance instance(rate, settings);
  instance.run(in, in, out_left, out_right);
  const size_t first = rate / 2;
  double mean = 0.0;
  for (size_t i = first; i < frames; ++i) mean += out_left[i];
  mean /= static_cast<double>(frames - first);
  double first_crossing = -1.0, last_crossing = -1.0;
  int crossings = 0;
  for (size_t i = first + 1; i < frames; ++i) {
    const double a = out_left[i - 1] - mean, b = out_left[i] - mean;
    if (a < 0.0 && b >= 0.0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first_crossing < 0.0) first_crossing = at;
      last_crossing = at;
      ++crossings;
    }
  }
  return (crossings - 1) * static_cast<double>(rate) / (last_crossing - first_crossing);
}

TEST(SampleRate, EbsToneSoundsAtTheSlidersFrequency) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  for (int ebs_freq : {0, 17, 100}) {
    const double slider_hz = ebs_freq / 100.0 * 40.0 + 40.0;
    for (unsigned long rate : {44100ul, 48000ul, 88200ul, 96000ul, 192000ul, 352800ul, 384000ul, 705600ul, 768000ul}) {
      const double hz = ebs_tone_frequency(rate, ebs_freq);
      const double error = hz / slider_hz - 1.0;
      std::printf("EBS %5.1f Hz at %6lu Hz: tone %.4f Hz (%+.5f %%)\n", slider_hz, rate, hz, 100.0 * error);
      EXPECT_LT(std::fabs(error), 0.001) << slider_hz << " Hz at " << rate;
    }
  }
}

// The EBS level's fall per second after a bass note stops: the slope of the
// tone's peaks, one per period, over two seconds of silence.
double ebs_fall_per_second(unsigned long rate) {
  int settings[stereo_plugin::control_count];
  default_controls(settings, 1);
  settings[1] = 100;  // bass gain: a high level, so a long fall
  settings[4] = 5;    // pre-amp: the tone stays below full scale
  const size_t note = rate / 2, frames = note + 3 * rate;
  std::vector<float> in(frames, 0.0f), out_left, out_right;
  std::fill(in.begin(), in.begin() + note, 0.5f);
  LadspaInstance instance(rate, settings);
  instance.run(in, in, out_left, out_right);
  const double period = rate / 46.8;
  double sum_t = 0.0, sum_y = 0.0, sum_tt = 0.0, sum_ty = 0.0;
  int peaks = 0;
  for (double start = note + 0.1 * rate; start + period < note + 2.1 * rate; start += period) {
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(start); i < static_cast<size_t>(start + period); ++i)
      peak = std::max(peak, out_left[i]);
    const double t = start / rate;
    sum_t += t;
    sum_y += peak;
    sum_tt += t * t;
    sum_ty += t * peak;
    ++peaks;
  }
  return -(peaks * sum_ty - sum_t * sum_y) / (peaks * sum_tt - sum_t * sum_t);
}

TEST(SampleRate, EbsLevelFallsAtTheTunedRatePerSecond) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  const double tuned = ebs_fall_per_second(44100);
  ASSERT_GT(tuned, 0.0);
  for (unsigned long rate : {48000ul, 88200ul, 96000ul, 192000ul, 384000ul, 768000ul}) {
    const double error = ebs_fall_per_second(rate) / tuned - 1.0;
    std::printf("EBS level fall at %6lu Hz: %+.4f %% of the 44.1 kHz fall\n", rate, 100.0 * error);
    EXPECT_LT(std::fabs(error), 0.01) << rate;
  }
}

// The smoother is a one-pole of weight `old` on its last value: it falls to
// 1/e in −1 ÷ ln(old) frames.
TEST(SampleRate, SmootherKeepsItsTimeConstant) {
  const double tuned_seconds = -1.0 / (tuned_rate * std::log(0.9));
  for (double rate : {8000.0, 48000.0, 88200.0, 96000.0, 192000.0, 768000.0}) {
    static SampleRateMap map;
    derive_sample_rate_map(map, rate);
    for (const RateTiming& timing : map.timing) {
      EXPECT_EQ(timing.smoother_new + timing.smoother_old, 1.0);
      const double seconds = -1.0 / (rate * std::log(timing.smoother_old));
      EXPECT_NEAR(seconds / tuned_seconds, 1.0, 0.001) << rate;
    }
    std::printf("smoother at %6.0f Hz: %.4f ms (44.1 kHz: %.4f ms)\n", rate,
                -1e3 / (rate * std::log(map.timing[0].smoother_old)), 1e3 * tuned_seconds);
  }
}

// At 44100 the library runs the processor's own arithmetic: with its controls
// held, its output is the processor's, bit for bit, at the defaults and at
// random settings.
TEST(SampleRate, TunedRateIsTheProcessorsOwnSound) {
  ASSERT_NE(tesmar_ladspa(), nullptr);
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::uniform_int_distribution<int> percent(0, 100);
  const size_t frames = 4 * LadspaInstance::block_frames;
  for (int setting = 0; setting < 8; ++setting) {
    int settings[stereo_plugin::control_count];
    default_controls(settings, setting % 2);
    if (setting >= 2)
      for (unsigned k = 0; k < stereo_plugin::slider_count; ++k) settings[k] = percent(rng);
    LadspaInstance instance(44100, settings);
    instance.clip = 1.0f;  // the DLL clamps at full scale
    ToneParameters parameters{};
    ToneSettings tone{};
    std::copy(settings, settings + stereo_plugin::slider_count, tone.percent);
    tone.vbass_enable = settings[stereo_plugin::slider_count];
    apply_tone_settings(parameters, tone);
    ProcessorState state{};
    for (int round = 0; round < 10; ++round) {
      std::vector<float> left(frames), right(frames), out_left, out_right;
      for (size_t i = 0; i < frames; ++i) {
        left[i] = sample(rng);
        right[i] = sample(rng);
      }
      instance.run(left, right, out_left, out_right);
      std::vector<float> want_left(frames), want_right(frames);
      for (size_t start = 0; start < frames; start += LadspaInstance::block_frames)
        process_float(parameters, state, &left[start], &right[start], &want_left[start], &want_right[start],
                      LadspaInstance::block_frames);
      ASSERT_EQ(std::memcmp(out_left.data(), want_left.data(), frames * sizeof(float)), 0) << setting << ", " << round;
      ASSERT_EQ(std::memcmp(out_right.data(), want_right.data(), frames * sizeof(float)), 0) << setting << ", " << round;
    }
  }
}

}  // namespace
