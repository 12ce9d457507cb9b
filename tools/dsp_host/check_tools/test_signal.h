// The audio the validator feeds the plug-in, and how far two outputs differ.
#pragma once
#include <cstddef>
#include <vector>

// Bass tones, noise, silence and full-scale bursts in turn, 16-bit stereo.
std::vector<short> test_signal(int frames, unsigned seed);
int max_difference(const std::vector<short>& a, const std::vector<short>& b, size_t from);
