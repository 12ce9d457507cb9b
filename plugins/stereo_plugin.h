// What the LV2 and LADSPA plug-ins share: their ports, and an instance that runs
// the processor on them. Each instance has its own parameters and state, so a
// host may make one per track or stream in one process.
#pragma once
#include "dsp/sample_processor.h"
#include "dsp/sample_rate.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

namespace stereo_plugin {

constexpr const char* name = "Tesmar DSP";
constexpr const char* maker = "The Tesmar developers";
constexpr const char* license = "MIT";

// How hosts name the plug-in. The LV2 URI is a URN of the project's own. The
// LADSPA ID lies in the upper half of the 24-bit range that hosts assume,
// clear of the development IDs (1-1000) and of the blocks handed out in order
// from the bottom.
constexpr const char* lv2_uri = "urn:tesmar:dsp";
constexpr unsigned long ladspa_id = 0xE5A701;
constexpr const char* ladspa_label = "tesmar";

// The window's sliders, one per parameter, and its EBS switch.
constexpr unsigned slider_count = tone_parameter_count;
constexpr unsigned control_count = slider_count + 1;

// Ports in the order the hosts number them: the audio, the sliders by
// parameter number, then the EBS switch.
enum Port : unsigned {
  in_left,
  in_right,
  out_left,
  out_right,
  first_slider,
  ebs_switch = first_slider + slider_count,
  port_count
};

struct AudioPort {
  const char* symbol;
  const char* name;
  bool input;
};

constexpr AudioPort audio_ports[4] = {
    {"in_left", "Left input", true},
    {"in_right", "Right input", true},
    {"out_left", "Left output", false},
    {"out_right", "Right output", false},
};

// Sliders take whole percentages 0…100, as the window's sliders store them;
// their symbols are the settings keys and their names the window's labels.
constexpr int slider_minimum = 0, slider_maximum = 100;
constexpr const char* ebs_symbol = "vbass_enable";
constexpr const char* ebs_name = "EBS";

// A control value as the slider percentage it stands for: rounded, held to the
// slider's range (a not-a-number counts as 0).
inline int percent_of(float value) {
  if (!(value > slider_minimum)) return slider_minimum;
  if (value >= slider_maximum) return slider_maximum;
  return static_cast<int>(value + 0.5f);
}

// Toggled controls are on above zero.
inline int switch_of(float value) { return value > 0.0f ? 1 : 0; }

// A host fixes the rate at instantiation; one that changes it makes a new
// instance. At 44100 frames per second the instance runs the DLL's arithmetic
// itself; at any other rate, what depends on time is derived for that rate so
// the sound is the one the DLL gives at 44100.
class Instance {
 public:
  explicit Instance(double rate) : tuned_rate_(rate == tuned_frames_per_second) {
    if (!tuned_rate_) derive_sample_rate_map(rate_map_, rate);
    const ToneSettings defaults = default_tone_settings();
    for (unsigned k = 0; k < slider_count; ++k) set_slider(k, defaults.percent[k]);
    parameters_.vbass_enable.store(defaults.vbass_enable, std::memory_order_relaxed);
  }

  void connect(unsigned port, void* data) {
    if (port < first_slider)
      audio_[port] = static_cast<float*>(data);
    else if (port < port_count)
      control_[port - first_slider] = static_cast<const float*>(data);
  }

  // The host starts the instance again from the beginning: no history left.
  void activate() {
    state_ = ProcessorState{};
    delay_state_ = RateDelayState{};
  }

  // Controls take effect from this block on. Nothing here allocates, locks
  // or calls the system.
  void run(unsigned frames) {
    for (unsigned k = 0; k < slider_count; ++k) {
      if (!control_[k]) continue;
      const int percent = percent_of(*control_[k]);
      if (percent != applied_[k]) set_slider(k, percent);
    }
    if (const float* ebs = control_[slider_count])
      parameters_.vbass_enable.store(switch_of(*ebs), std::memory_order_relaxed);
    if (tuned_rate_) {
      process_float(parameters_, state_, audio_[in_left], audio_[in_right], audio_[out_left],
                    audio_[out_right], static_cast<int>(frames));
    } else {
      // The treble delay's timing follows the treble corner, slider 3.
      const RateTiming& timing = rate_map_.timing[applied_[3 - 1]];
      process_float_at_rate(parameters_, timing, state_, delay_state_, audio_[in_left], audio_[in_right],
                            audio_[out_left], audio_[out_right], static_cast<int>(frames));
    }
  }

 private:
  void set_slider(unsigned k, int percent) {
    if (tuned_rate_)
      set_tone_parameter(parameters_, k + 1, percent);
    else
      set_tone_parameter_at_rate(parameters_, rate_map_, k + 1, percent);
    applied_[k] = percent;
  }

  bool tuned_rate_;
  SampleRateMap rate_map_;
  ToneParameters parameters_{};
  ProcessorState state_{};
  RateDelayState delay_state_{};
  float* audio_[4] = {};
  const float* control_[control_count] = {};
  int applied_[slider_count] = {};
};

}  // namespace stereo_plugin
