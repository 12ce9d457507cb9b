// The slider keys of plugin.ini and the percentage each slider takes when the
// file lacks its key, indexed by parameter number - 1.
#pragma once

struct SliderSetting {
  const char* key;
  int default_percent;
};

inline constexpr SliderSetting slider_settings[7] = {
    {"bass_freq", 83}, {"bass", 25}, {"treb_freq", 0}, {"treb", 47},
    {"preamp", 70},    {"vbass_freq", 17}, {"vbass_gain", 47},
};
