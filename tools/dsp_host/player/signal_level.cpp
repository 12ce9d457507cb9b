/*
 * Measures the peak and RMS of interleaved PCM as fractions of full scale, and formats a level in
 * dBFS for the host's summary line.
 */
#include "tools/dsp_host/player/signal_level.h"

#include <cmath>
#include <cstdio>

SignalLevel measure_level(const std::vector<unsigned char>& data, int bits_per_sample, int block_align) {
  SignalLevel level;
  const int width = (bits_per_sample + 7) / 8;
  if (width < 1 || block_align < 1) return level;
  // Only whole frames count, then split into samples: 10 bytes at block_align 4 and width 2 give 8
  // / 2 = 4 samples.
  const size_t samples = data.size() / block_align * block_align / width;
  // 8-bit samples are unsigned around 128; wider ones signed little-endian.
  const double full_scale = std::ldexp(1.0, width * 8 - 1);
  double sum = 0.0;
  for (size_t i = 0; i < samples; ++i) {
    const unsigned char* p = &data[i * width];
    double v;
    if (width == 1) {
      v = p[0] - 128.0;
    } else {
      unsigned long long u = 0;
      for (int b = 0; b < width; ++b) u |= static_cast<unsigned long long>(p[b]) << (8 * b);
      const unsigned long long sign = 1ull << (width * 8 - 1);
      // XOR with the sign bit then subtracting it sign-extends: 24-bit 0xFFFFFF gives 0x7FFFFF -
      // 0x800000 = -1.
      v = static_cast<double>(static_cast<long long>(u ^ sign) - static_cast<long long>(sign));
    }
    v /= full_scale;
    level.peak = std::fmax(level.peak, std::fabs(v));
    sum += v * v;
  }
  if (samples) level.rms = std::sqrt(sum / samples);
  return level;
}

std::string decibels(double level) {
  // Silence or an empty buffer reads as -inf rather than log10 of zero; a full-scale 1.0 prints
  // 0.0 dBFS.
  if (level <= 0.0) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
  return text;
}
