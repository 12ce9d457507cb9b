#include "tools/render/settings_export.h"

#include "plugins/lv2_preset.h"
#include "plugins/stereo_plugin.h"
#include "settings/slider_settings.h"

namespace {
using namespace stereo_plugin;

// A player's settings sound as in the player, which clamps at full scale.
constexpr int exported_clip = 1;

// key=value pairs by port symbol: the sliders, the EBS switch, the clip switch.
std::string by_symbol(const ToneSettings& c, const char* between, const char* separator) {
  std::string text;
  for (int number = 1; number <= tone_parameter_count; ++number)
    text += std::string(slider_settings[number - 1].key) + between + std::to_string(c.percent[number - 1]) +
            separator;
  return text + ebs_symbol + between + std::to_string(c.vbass_enable) + separator + clip_symbol + between +
         std::to_string(exported_clip);
}

// ffmpeg's lv2 filter; the URI's colons escaped once for the option and once
// for the filter graph.
std::string ffmpeg_filter(const ToneSettings& c, const ExportPlace&) {
  std::string uri;
  for (const char* p = lv2_uri; *p; ++p) uri += *p == ':' ? std::string("\\\\:") : std::string(1, *p);
  return "lv2=p=" + uri + ":c=" + by_symbol(c, "=", "|");
}

// "<>" is the file the preset is saved in, as hosts name the presets they save.
std::string lv2_preset(const ToneSettings& c, const ExportPlace& place) {
  return std::string(preset_prefixes) + lv2_preset_statements("<>", place.label, "", c, exported_clip);
}

std::string pipewire_control(const ToneSettings& c, const ExportPlace&) {
  return "control = { " + by_symbol(c, " = ", "  ") + " }";
}

std::string mpv_option(const ToneSettings& c, const ExportPlace& place) {
  return "--af=lavfi=[" + ffmpeg_filter(c, place) + "]";
}

// The LADSPA controls take their values in port order. SoX looks for a module
// only where LADSPA_PATH says, so the library goes by its full path.
std::string sox_effect(const ToneSettings& c, const ExportPlace& place) {
  std::string text = "ladspa " + place.ladspa_library + " " + ladspa_label;
  for (const int percent : c.percent) text += " " + std::to_string(percent);
  return text + " " + std::to_string(c.vbass_enable) + " " + std::to_string(exported_clip);
}

struct ExportFormat {
  const char* name;
  std::string (*write)(const ToneSettings& controls, const ExportPlace& place);
};

const ExportFormat export_formats[] = {
    {"lv2", lv2_preset}, {"pipewire", pipewire_control}, {"ffmpeg", ffmpeg_filter}, {"mpv", mpv_option},
    {"sox", sox_effect},
};
}  // namespace

ToneSettings exported_controls(const ToneSettings& stored) {
  ToneSettings c{};
  for (int k = 0; k < tone_parameter_count; ++k)
    c.percent[k] = stored.percent[k] < slider_minimum   ? slider_minimum
                   : stored.percent[k] > slider_maximum ? slider_maximum
                                                        : stored.percent[k];
  c.vbass_enable = stored.vbass_enable != 0 ? 1 : 0;
  return c;
}

std::vector<std::string> export_format_names() {
  std::vector<std::string> names;
  for (const ExportFormat& f : export_formats) names.push_back(f.name);
  return names;
}

bool export_settings(const std::string& format, const ToneSettings& controls, const ExportPlace& place,
                     std::string& text) {
  for (const ExportFormat& f : export_formats) {
    if (format != f.name) continue;
    text = f.write(controls, place);
    if (text.back() != '\n') text += '\n';
    return true;
  }
  return false;
}
