// What the LV2 and LADSPA plug-ins share: their ports, and an instance that runs
// the processor on them. Each instance has its own parameters and state, so a
// host may make one per track or stream in one process.
#pragma once
#include <algorithm>
#include <iterator>

#include "dsp/parameter_glide.h"
#include "dsp/sample_processor.h"
#include "plugins/bypass_fade.h"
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
// parameter number, the EBS switch, (LV2 only) the host's bypass, then the
// clip switch, last so that no earlier port's number moves.
enum Port : unsigned {
  in_left,
  in_right,
  out_left,
  out_right,
  first_slider,
  ebs_switch = first_slider + slider_count,
  enabled_switch,
  clip_switch,
  port_count
};
// LADSPA has no designated bypass port: its plug-in has the EBS switch, then
// the clip switch as its last port.
constexpr unsigned ladspa_port_count = enabled_switch + 1;
constexpr unsigned ladspa_clip_port = enabled_switch;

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
constexpr const char* enabled_symbol = "enabled";
constexpr const char* enabled_name = "Enabled";
// Off by default: float in, float out, with the headroom a float chain
// keeps, the level set by the fader after the plug-in. On, the output is
// clamped to full scale exactly as the DLL clamps its 16-bit samples.
constexpr const char* clip_symbol = "clip";
constexpr const char* clip_name = "Clip at full scale";
constexpr int default_clip = 0;

// A moved control glides to its new value with this time constant (most of
// the way in three of them), and the EBS switch fades its tone in or out: fast
// enough to follow a hand, slow enough that a host moving a control block by
// block makes no zipper noise.
constexpr double control_glide_seconds = 0.002;
// The host's bypass fades between the processed and the dry sound with this
// time constant: 99 % of the way in 10 ms.
constexpr double bypass_fade_seconds = 0.0015;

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
// instance. At any rate but 44100 frames per second, what depends on time is
// derived for that rate so the sound is the one the DLL gives at 44100. At
// 44100 with "Clip at full scale" on, the instance runs the DLL's arithmetic
// itself, bit for bit; with it off (the default) it runs the other rates'
// arithmetic on values derived for 44100, the same sound within rounding and
// a good deal faster (the DLL's oscillator takes a cosine per frame). A
// control the host moves glides to its new value; with controls held the
// processor runs on its own.
class Instance {
 public:
  explicit Instance(double rate)
      : at_tuned_rate_(rate == tuned_frames_per_second),
        exact_(at_tuned_rate_ && default_clip != 0),
        glide_frames_(frames_in(settle_time_constants * control_glide_seconds, rate)),
        bypass_(bypass_fade_seconds, rate) {
    derive_sample_rate_map(rate_map_, rate);
    glide_.weight = glide_weight(control_glide_seconds * rate);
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

  // The host starts the instance again from the beginning: no history left,
  // and the controls apply from the first frame.
  void activate() {
    state_ = ProcessorState{};
    delay_state_ = RateDelayState{};
    started_ = false;
  }

  // Controls take effect from this block on, gliding there. Nothing here
  // allocates, locks or calls the system.
  void run(unsigned frames) {
    const bool clip = clip_target();
    full_scale_ = clip ? FullScale::clip : FullScale::pass;
    if (at_tuned_rate_ && clip != exact_) switch_arithmetic(clip);
    const bool moved = read_controls();
    const double enabled = enabled_target();
    if (!started_) {
      settle(glide_, target_point());
      if (const RateTiming* timing = target_timing())
        std::copy(std::begin(timing->delay_whole), std::end(timing->delay_whole), glide_whole_);
      bypass_.settle_at(enabled);
      started_ = true;
    } else {
      if (moved) start_control_glide();
      bypass_.aim(enabled);
    }

    const int n = static_cast<int>(frames);
    if (bypass_.settled() && bypass_.mix == 1.0) {
      process(audio_[in_left], audio_[in_right], audio_[out_left], audio_[out_right], 0, n);
    } else {
      bypass_or_fade(n);
    }
  }

 private:
  static int frames_in(double seconds, double rate) { return std::max(1, static_cast<int>(seconds * rate + 0.5)); }

  const RateTiming* target_timing() const {
    // The treble delay's timing follows the treble corner, slider 3.
    return exact_ ? nullptr : &rate_map_.timing[applied_[3 - 1]];
  }
  GlidePoint target_point() const { return glide_point(parameters_, target_timing()); }

  // The controls' values as targets; true when one of them changed.
  bool read_controls() {
    bool moved = false;
    for (unsigned k = 0; k < slider_count; ++k) {
      if (!control_[k]) continue;
      const int percent = percent_of(*control_[k]);
      if (percent != applied_[k]) {
        set_slider(k, percent);
        moved = true;
      }
    }
    if (const float* ebs = control_[slider_count]) {
      const int on = switch_of(*ebs);
      if (on != parameters_.vbass_enable.load(std::memory_order_relaxed)) {
        parameters_.vbass_enable.store(on, std::memory_order_relaxed);
        moved = true;
      }
    }
    return moved;
  }

  double enabled_target() const {
    const float* enabled = control_[enabled_switch - first_slider];
    return !enabled || switch_of(*enabled) ? 1.0 : 0.0;
  }

  // At 44100: from the DLL's arithmetic to the other rates' or back, with the
  // history carried over and the sliders' values taken afresh for it. A glide
  // under way ends at its target.
  void switch_arithmetic(bool exact) {
    if (exact)
      carry_state_to_tuned_path(state_, delay_state_);
    else
      carry_state_to_rate_path(state_, delay_state_);
    exact_ = exact;
    for (unsigned k = 0; k < slider_count; ++k) set_slider(k, applied_[k]);
    if (!started_) return;
    settle(glide_, target_point());
    if (const RateTiming* timing = target_timing())
      std::copy(std::begin(timing->delay_whole), std::end(timing->delay_whole), glide_whole_);
  }

  bool clip_target() const {
    const float* clip = control_[clip_switch - first_slider];
    return clip ? switch_of(*clip) != 0 : default_clip != 0;
  }

  void start_control_glide() {
    const RateTiming* timing = target_timing();
    GlidePoint target = target_point();
    // The allpass glides only while the whole frames of the delay stay; where
    // they change, it takes its new form at once.
    if (timing && (timing->delay_whole[0] != glide_whole_[0] || timing->delay_whole[1] != glide_whole_[1])) {
      for (GlidePoint* p : {&glide_.now, &glide_.toward}) {
        std::copy(std::begin(target.delay_b0), std::end(target.delay_b0), p->delay_b0);
        std::copy(std::begin(target.delay_b1), std::end(target.delay_b1), p->delay_b1);
        std::copy(std::begin(target.delay_b2), std::end(target.delay_b2), p->delay_b2);
        std::copy(std::begin(target.delay_a1), std::end(target.delay_a1), p->delay_a1);
        std::copy(std::begin(target.delay_a2), std::end(target.delay_a2), p->delay_a2);
      }
    }
    if (timing) std::copy(std::begin(timing->delay_whole), std::end(timing->delay_whole), glide_whole_);
    start_glide(glide_, target, glide_frames_);
  }

  // Frames [first, first + n) of the given channels: the glide while it runs,
  // then the processor on the settled parameters.
  void process(const float* in_l, const float* in_r, float* out_l, float* out_r, int first, int n) {
    int done = 0;
    if (glide_.frames_left > 0) {
      done = std::min(n, glide_.frames_left);
      process_float_gliding(glide_, target_timing(), state_, delay_state_, in_l + first, in_r + first,
                            out_l + first, out_r + first, done, full_scale_);
      if (glide_.frames_left == 0) settle(glide_, target_point());
    }
    if (done == n) return;
    first += done;
    n -= done;
    if (exact_) {
      process_float(parameters_, state_, in_l + first, in_r + first, out_l + first, out_r + first, n,
                    full_scale_);
    } else {
      process_float_at_rate(parameters_, *target_timing(), state_, delay_state_, in_l + first, in_r + first,
                            out_l + first, out_r + first, n, full_scale_);
    }
  }

  // Bypassed or fading between the two: the processor keeps running on the
  // input (so it is current when the sound comes back), into a buffer of the
  // instance's own; the output is the input, or the mix of the two.
  void bypass_or_fade(int frames) {
    const float* in[2] = {audio_[in_left], audio_[in_right]};
    float* out[2] = {audio_[out_left], audio_[out_right]};
    for (int first = 0; first < frames; first += wet_frames) {
      const int n = std::min(wet_frames, frames - first);
      process(in[0] + first, in[1] + first, wet_[0], wet_[1], 0, n);
      for (int i = 0; i < n; ++i) {
        // Each input sample is read before its output is written: they may share a buffer.
        const float dry[2] = {in[0][first + i], in[1][first + i]};
        for (int c = 0; c < 2; ++c) out[c][first + i] = bypass_.next(dry[c], wet_[c][i]);
        bypass_.step();
      }
    }
  }

  void set_slider(unsigned k, int percent) {
    if (exact_)
      set_tone_parameter(parameters_, k + 1, percent);
    else
      set_tone_parameter_at_rate(parameters_, rate_map_, k + 1, percent);
    applied_[k] = percent;
  }

  static constexpr int wet_frames = 256;

  bool at_tuned_rate_;
  bool exact_;  // the DLL's arithmetic
  int glide_frames_;
  BypassFade bypass_;
  SampleRateMap rate_map_;
  ToneParameters parameters_{};  // the controls' values: where the glide goes
  ProcessorState state_{};
  RateDelayState delay_state_{};
  ParameterGlide glide_;
  int glide_whole_[2] = {};
  bool started_ = false;
  FullScale full_scale_ = FullScale::pass;
  float wet_[2][wet_frames];
  float* audio_[4] = {};
  const float* control_[port_count - first_slider] = {};
  int applied_[slider_count] = {};
};

}  // namespace stereo_plugin
