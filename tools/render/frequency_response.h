// Pictures of what the tone settings do, drawn with gnuplot.
#pragma once
#include <string>

// Plots the magnitude response of both channels for the parameters in force
// against that of the default settings, and an EBS on/off spectrum view,
// into one PNG. Leaves the processor state and parameters as it found them.
bool plot_frequency_response(const std::string& png_path, std::string& error);
