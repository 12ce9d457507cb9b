// Peak and RMS of PCM data, for the one-line summary after a run.
#pragma once
#include <string>
#include <vector>

struct SignalLevel {
  double peak = 0.0;  // fractions of full scale
  double rms = 0.0;
};

SignalLevel measure_level(const std::vector<unsigned char>& data, int bits_per_sample, int block_align);

// "-3.2 dBFS", or "-inf dBFS" for silence.
std::string decibels(double level);
