// The slider keys of plugin.ini, the percentage each slider takes when the
// file lacks its key and the label the window shows beside it, indexed by
// parameter number - 1.
#pragma once
#include "dsp/tone_parameters.h"

// The section of plugin.ini that holds every key below: its one spelling.
inline constexpr char settings_section[] = "dsp_tesmar";

// The same name for the wide profile functions.
struct WideSectionName {
  wchar_t text[sizeof settings_section];
};
constexpr WideSectionName widen_section_name() {
  WideSectionName wide{};
  for (unsigned i = 0; i < sizeof settings_section; ++i) wide.text[i] = static_cast<wchar_t>(settings_section[i]);
  return wide;
}
inline constexpr WideSectionName wide_settings_section = widen_section_name();

struct SliderSetting {
  const char* key;
  int default_percent;
  const char* label;
  const wchar_t* wide_label;  // the same label, for screen readers
};

// Each label spelt once, in both widths.
#define TESMAR_SLIDER(key, percent, label) {key, percent, label, L"" label}
inline constexpr SliderSetting slider_settings[tone_parameter_count] = {
    TESMAR_SLIDER("bass_freq", 83, "Bass Freq"), TESMAR_SLIDER("bass", 25, "Bass Gain"),
    TESMAR_SLIDER("treb_freq", 0, "Treb Freq"),  TESMAR_SLIDER("treb", 47, "Treb Gain"),
    TESMAR_SLIDER("preamp", 70, "Pre Amp"),      TESMAR_SLIDER("vbass_freq", 17, "EBS Freq"),
    TESMAR_SLIDER("vbass_gain", 47, "EBS Gain"),
};
#undef TESMAR_SLIDER

// Knob positions along a slider's track run 0..slider_travel; a stored
// percentage is a position's share of it.
inline constexpr int slider_travel = 112;

// The EBS switch's key; a file without it turns EBS on.
inline constexpr const char* vbass_enable_key = "vbass_enable";
inline constexpr int default_vbass_enable = 1;

// What a settings file without any of these keys gives.
inline ToneSettings default_tone_settings() {
  ToneSettings s{};
  for (int i = 0; i < tone_parameter_count; ++i) s.percent[i] = slider_settings[i].default_percent;
  s.vbass_enable = default_vbass_enable;
  return s;
}
