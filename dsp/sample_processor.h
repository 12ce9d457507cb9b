// The per-block audio path: bass/treble tone control, pre-amp and enhanced bass.
#pragma once

struct DspModule;

struct ProcessorState {
  double bass_lp[4];
  double treb_lp[4];
  double delay[3];
  double bass_smooth[2];
  double vbass_phase;
  double vbass_osc;
  double vbass_level[2];
};

// Private to the processor; exposed so tests can inspect and reset it.
extern ProcessorState processor_state;

// Silent frames passed over without arithmetic because the state had settled
// (see the processor); read by tests and benchmarks.
extern unsigned long long silent_frames_skipped;

// Reshapes a block of interleaved 16-bit stereo samples in place; any other
// format passes untouched. Returns frame_count.
int modify_samples(DspModule* module, short* samples, int frame_count, int bits_per_sample,
                   int channel_count, int sample_rate);
