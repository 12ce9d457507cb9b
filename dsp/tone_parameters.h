// Processing parameters: written by the window thread, read by the playback
// thread without a lock. Each field is a relaxed atomic so a reader sees a
// whole old or new value, never a torn one.
#pragma once
#include <atomic>

struct ToneParameters {
  std::atomic<double> bass_freq;
  std::atomic<double> bass;
  std::atomic<double> treb_freq;
  std::atomic<double> treb;
  std::atomic<double> preamp;
  std::atomic<double> vbass_freq;
  std::atomic<double> vbass_phase_step;
  std::atomic<double> vbass_gain;
  std::atomic<int> vbass_enable;
};

// Parameters are numbered 1..7; each has its slider and its settings key.
constexpr int tone_parameter_count = 7;
// The oscillator's phase runs from 0 and wraps here, once per period.
constexpr double vbass_phase_wrap = 6.28318;

static_assert(std::atomic<double>::is_always_lock_free, "the audio thread must never wait");
static_assert(std::atomic<int>::is_always_lock_free, "the audio thread must never wait");

// The DLL's one set, which its window writes; other hosts keep a set per instance.
extern ToneParameters tone_parameters;

// The seven slider percentages (by parameter number - 1) and the EBS switch:
// what the settings file, a renderer's options or a plug-in's controls hold.
struct ToneSettings {
  int percent[tone_parameter_count];
  int vbass_enable;
};

// Maps a slider percentage to the parameter with that number (1..7) of
// `parameters`; other numbers are ignored.
void set_tone_parameter(ToneParameters& parameters, int number, int percent);

// The same on the DLL's set.
void set_tone_parameter(int number, int percent);

// Every slider, then the switch as given: what the DLL's window does when it is
// created from the stored settings.
void apply_tone_settings(ToneParameters& parameters, const ToneSettings& settings);
