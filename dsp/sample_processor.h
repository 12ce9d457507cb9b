// The per-block audio path: bass/treble tone control, pre-amp and enhanced bass.
#pragma once
#include <atomic>

#include "dsp/parameter_glide.h"
#include "dsp/sample_rate.h"
#include "dsp/tone_parameters.h"

struct DspModule;

struct ProcessorState {
  double bass_lp[4];
  double treb_lp[4];
  double delay[3];
  double bass_smooth[2];
  double vbass_phase;
  double vbass_osc;
  double vbass_level[2];
  // At other rates: cos of the phase and of the phase a step back, carried
  // frame by frame; zero where none is taken yet (at the start, after a glide).
  double vbass_recurrence[2];
  double vbass_recurrence_step, vbass_twice_cos_step;  // the step, and 2 cos of it
  // At other rates with the controls held, stage k of each cascade holds its
  // value divided by c^(k+1), c the cascade's coefficient, given here (bass,
  // treble); zero where the stages hold the values themselves.
  double stage_scale[2];
};

// The DLL's one state, private to its processor; exposed so tests can inspect
// and reset it. Other hosts keep a state per instance, zero at the start.
extern ProcessorState processor_state;

// Silent frames passed over without arithmetic because the state had settled
// (see the processor), over all instances; read by tests and benchmarks.
extern std::atomic<unsigned long long> silent_frames_skipped;

// One instance's block of interleaved 16-bit stereo, reshaped in place; any
// other format passes untouched. Returns frame_count. An instance's calls must
// not overlap; `parameters` may change meanwhile.
int process_samples(const ToneParameters& parameters, ProcessorState& state, short* samples,
                    int frame_count, int bits_per_sample, int channel_count);

// Whether the float path clamps its output to the 16-bit range as the DLL does
// (`clip`), or passes what lies beyond, as float hosts with a fader after the
// plug-in expect (`pass`: held only to the float range, so always finite).
enum class FullScale { clip, pass };

// The same sound on float channels in −1…1, for hosts that pass float: a sample
// stands for the 16-bit sample × 2^-15, and each output is the value the 16-bit
// path would truncate, clamped alike (or not: full_scale), divided by 32768.
// Outputs may be the input buffers.
void process_float(const ToneParameters& parameters, ProcessorState& state, const float* in_left,
                   const float* in_right, float* out_left, float* out_right, int frame_count,
                   FullScale full_scale = FullScale::clip);

// The same on float channels at a host rate other than 44100 frames per second:
// `parameters` holds the corners and EBS step derived for that rate
// (set_tone_parameter_at_rate), `timing` the rest; `delay_state` is the
// instance's own, zero at the start, like `state`.
void process_float_at_rate(const ToneParameters& parameters, const RateTiming& timing, ProcessorState& state,
                           RateDelayState& delay_state, const float* in_left, const float* in_right,
                           float* out_left, float* out_right, int frame_count,
                           FullScale full_scale = FullScale::clip);

// The float path while a glide runs (the Linux plug-ins' moving controls):
// each frame takes `glide.now`, which then moves a step. `timing` is null at
// 44100 frames per second; at other rates it gives the whole frames of the
// treble delay and the rate's smoother and level steps, while the delay's
// allpass follows the glide. frame_count must not exceed glide.frames_left.
void process_float_gliding(ParameterGlide& glide, const RateTiming* timing, ProcessorState& state,
                           RateDelayState& delay_state, const float* in_left, const float* in_right,
                           float* out_left, float* out_right, int frame_count,
                           FullScale full_scale = FullScale::clip);

// At 44100 frames per second an instance may run either arithmetic: the DLL's
// own (process_float), or the one for other rates on a map derived for 44100
// (process_float_at_rate), whose treble delays are then whole frames and
// whose sound differs only by rounding. These carry an instance's history from
// one to the other, so a switch between them is seamless.
void carry_state_to_rate_path(ProcessorState& state, RateDelayState& delay_state);
void carry_state_to_tuned_path(ProcessorState& state, const RateDelayState& delay_state);

// The DLL's entry: its own parameters and state. The sample rate is not used.
int modify_samples(DspModule* module, short* samples, int frame_count, int bits_per_sample,
                   int channel_count, int sample_rate);
