// Pictures of what the tone settings do, drawn with gnuplot.
#pragma once
#include <string>

// Plots the magnitude response of the left and right channels for the
// parameters in force (and, when they differ, for the default settings) and
// an EBS on/off spectrum view into one PNG; settings_label names the settings
// in the title. Leaves the processor state and parameters as it found them.
bool plot_frequency_response(const std::string& png_path, const std::string& settings_label,
                             std::string& error);
