// Copy by source alpha at opacity 1.0 for one pixel, written out plainly from
// its definition, for the blit tests and the blit fuzzer to hold the fast
// paths to: e = 255 - alpha and each byte d = s + (d - s) * e / 256, the
// division truncating toward zero; alpha 0 leaves the destination alone.
#pragma once
#include <cstdint>

inline uint32_t copied_by_alpha(uint32_t s, uint32_t d) {
  const int a = int(s >> 24);
  if (a == 0) {
    return d;
  }
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int sc = int(s >> shift & 0xFF), dc = int(d >> shift & 0xFF);
    out |= uint32_t(uint8_t(sc + (dc - sc) * (255 - a) / 256)) << shift;
  }
  return out;
}
