// An LV2 preset of the plug-in in Turtle: the seven sliders and the EBS switch
// by their port symbols. The bundle's factory presets and tesmar-render's
// export are written by this one function, so hosts read them alike.
#pragma once
#include <string>

#include "plugins/stereo_plugin.h"

namespace stereo_plugin {

inline const char* const preset_prefixes =
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

// Turtle string literal: quotes and backslashes escaped, control characters
// left out (a label is one line).
inline std::string turtle_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) quoted += c;
  }
  return quoted + "\"";
}

// The statements of one preset (without prefixes). subject is a Turtle IRI
// reference such as "<urn:tesmar:dsp#neutral>" or "<>"; controls are whole
// percentages 0..100 and a switch of 0 or 1, as the plug-in's ports take them,
// and clip the clip switch, stated so that a preset sets it whatever it was.
inline std::string lv2_preset_statements(const std::string& subject, const std::string& label,
                                         const std::string& comment, const ToneSettings& controls, int clip) {
  std::string ports;
  auto port = [&](const char* symbol, int value) {
    ports += std::string(ports.empty() ? "" : " , ") + "[\n    lv2:symbol \"" + symbol +
             "\" ;\n    pset:value " + std::to_string(value) + ".0\n  ]";
  };
  for (int number = 1; number <= tone_parameter_count; ++number)
    port(slider_settings[number - 1].key, controls.percent[number - 1]);
  port(ebs_symbol, controls.vbass_enable);
  port(clip_symbol, clip);
  return subject + "\n  a pset:Preset ;\n  lv2:appliesTo <" + lv2_uri + "> ;\n  rdfs:label " +
         turtle_string(label) + " ;\n" +
         (comment.empty() ? "" : "  rdfs:comment " + turtle_string(comment) + " ;\n") + "  lv2:port " +
         ports + " .\n";
}

}  // namespace stereo_plugin
