// The presets the LV2 bundle ships: the window's defaults, and the settings
// nearest to leaving the sound alone. The low band's corner reaches about
// 60 Hz at most and the high band starts near 1 kHz, so no setting is flat:
// "Neutral" gives unity gain at both ends (bass 7 * 0.18 / 15 * 12 = 1.008,
// treble 3 * 0.5 / 18 * 12 = 1) with EBS off, and leaves the dip between them.
#pragma once
#include "plugins/lv2_preset.h"
#include "settings/slider_settings.h"

namespace stereo_plugin {

struct FactoryPreset {
  const char* fragment;  // the preset's URI is the plug-in's URI, '#', this
  const char* label;
  const char* comment;
  ToneSettings controls;
};

inline const FactoryPreset factory_presets[] = {
    {"defaults", "Window defaults", "The window's settings when plugin.ini holds none.",
     default_tone_settings()},
    {"neutral",
     "Neutral",
     "Unity gain at both ends (within 0.4 dB at 20 Hz and above 6 kHz), EBS off; "
     "between them the sound dips, by 11 dB around 170 Hz: no setting of the sliders is flat.",
     {{100, 18, 0, 50, 60, 17, 0}, 0}},
};

inline std::string factory_preset_uri(const FactoryPreset& preset) {
  return std::string(lv2_uri) + "#" + preset.fragment;
}

}  // namespace stereo_plugin
