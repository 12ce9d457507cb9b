// The settings in the syntax of each Linux host that runs the plug-ins, so a
// plugin.ini carries over: `tesmar-render --settings plugin.ini --export FORMAT`.
#pragma once
#include <string>
#include <vector>

#include "dsp/tone_parameters.h"

// The controls the plug-ins get for stored settings: each percentage held to
// the sliders' 0..100 as the plug-ins hold their controls, and EBS 1 for any
// non-zero flag (the player's rule; the plug-ins' switch is on only above 0).
ToneSettings exported_controls(const ToneSettings& stored);

// What the formats name besides the controls: the settings' label (in the
// formats that carry one) and the LADSPA library as SoX is to find it.
struct ExportPlace {
  std::string label;
  std::string ladspa_library;
};

// The names of the formats, in the table's order.
std::vector<std::string> export_format_names();

// The text for FORMAT (one of the names), ending in a newline; false for an
// unknown name. Every format sets the clip switch on: the player's sound.
bool export_settings(const std::string& format, const ToneSettings& controls, const ExportPlace& place,
                     std::string& text);
