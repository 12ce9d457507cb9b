// Pictures of what the tone settings do, drawn with gnuplot.
#pragma once
#include <string>

#include "dsp/tone_parameters.h"

// Plots the magnitude response of the left and right channels for the given
// settings (and, when they differ, for the default settings) and an EBS on/off
// spectrum view into one PNG; settings_label names the settings in the title.
bool plot_frequency_response(const std::string& png_path, const ToneSettings& given,
                             const std::string& settings_label, std::string& error);
