/*
 * Builds a reproducible, interleaved 16-bit stereo test signal from a seed and measures the
 * largest sample difference between two outputs; the same frame count and seed always give the
 * same samples.
 */
#include "tools/dsp_host/check_tools/test_signal.h"

#include <algorithm>
#include <cstdlib>

std::vector<short> test_signal(int frames, unsigned seed) {
  std::vector<short> s(static_cast<size_t>(frames) * 2);
  unsigned noise = seed * 2654435761u + 1;
  for (int i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int white = static_cast<int>(noise >> 16) - 32768;
    // The signal cycles through four sections of 11025 frames each: frame 30000 gives 30000 /
    // 11025 = 2, a section left at zero on both channels.
    const int part = (i / 11025) % 4;
    int left = 0, right = 0;
    if (part == 0) {
      left = static_cast<int>(12000 * ((i / 200) % 2 ? 1 : -1)) + white / 8;
      right = static_cast<int>(9000 * ((i / 330) % 2 ? 1 : -1));
    } else if (part == 1) {
      left = white / 2;
      right = -white / 3;
    } else if (part == 3) {
      left = (i / 50) % 2 ? 32767 : -32768;
      right = white;
    }
    s[2 * i] = static_cast<short>(left);
    s[2 * i + 1] = static_cast<short>(right);
  }
  return s;
}

int max_difference(const std::vector<short>& a, const std::vector<short>& b, size_t from) {
  int worst = 0;
  // Compares only the indexes both vectors share from 'from' on, and gives 0 when there are none.
  for (size_t i = from; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}
