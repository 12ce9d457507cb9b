// tesmar-lv2-ttl BUNDLE_DIR BINARY MINOR MICRO: writes the LV2 bundle's
// manifest.ttl and tesmar.ttl from the plug-in's port table and the sliders'
// settings, so the ports that hosts read are the ones the plug-in has, and
// the release's minor and micro version, so hosts that cache plug-ins see an
// update; and presets.ttl, the factory presets (factory_presets.h).
#include <cstdio>
#include <string>

#include "plugins/lv2_ui_identity.h"
#include "plugins/factory_presets.h"
#include "plugins/stereo_plugin.h"

namespace {
using namespace stereo_plugin;

// The Turtle prefixes shared by manifest.ttl and tesmar.ttl.
const char* const prefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

std::string audio_port(unsigned index) {
  const AudioPort& p = audio_ports[index];
  // The inputs and the outputs each map to a left and a right channel group: in_left and out_left
  // are left, the others right.
  const bool left = index == in_left || index == out_left;
  // lv2:index is the Port number itself, so the host's numbering matches what Instance::connect
  // expects.
  return std::string("[\n    a lv2:AudioPort, ") + (p.input ? "lv2:InputPort" : "lv2:OutputPort") +
         " ;\n    lv2:index " + std::to_string(index) + " ;\n    lv2:symbol \"" + p.symbol +
         "\" ;\n    lv2:name \"" + p.name + "\" ;\n    lv2:designation " +
         (left ? "pg:left" : "pg:right") + " ;\n  ]";
}

std::string control_port(unsigned index, const char* symbol, const char* port_name, int default_value,
                         int maximum, const char* properties) {
  // Every control has a minimum of 0. properties is pasted in as it stands, so one argument can
  // carry several statements joined by " ;\n    ".
  return "[\n    a lv2:ControlPort, lv2:InputPort ;\n    lv2:index " + std::to_string(index) +
         " ;\n    lv2:symbol \"" + symbol + "\" ;\n    lv2:name \"" + port_name +
         "\" ;\n    lv2:default " + std::to_string(default_value) + " ;\n    lv2:minimum 0 ;\n" +
         "    lv2:maximum " + std::to_string(maximum) + " ;\n    " + properties + " ;\n  ]";
}

// The plug-in's window (lv2ui/), a library beside the plug-in's with its suffix.
std::string window_statements(const std::string& plugin_uri, const std::string& plugin_binary) {
  // The window's library takes the plug-in binary's suffix from its last '.': "tesmar.so" gives
  // "tesmar_ui.so", and a name with no dot gives the bare library name.
  const size_t dot = plugin_binary.rfind('.');
  const std::string ui = std::string("<") + lv2_ui_uri + ">";
  return "\n@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
         "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
         "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n" +
         plugin_uri + "\n  ui:ui " + ui + " .\n\n" + ui + "\n  a ui:X11UI ;\n  ui:binary <" + lv2_ui_library +
         (dot == std::string::npos ? "" : plugin_binary.substr(dot)) +
         "> ;\n  lv2:requiredFeature urid:map, ui:idleInterface ;\n"
         "  lv2:optionalFeature ui:parent, ui:resize, opts:options ;\n"
         "  opts:supportedOption ui:scaleFactor ;\n"
         "  lv2:extensionData ui:idleInterface, ui:showInterface .\n";
}

bool write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  // A short write counts as a failure, and the file is closed either way.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // A failed close also fails the write, since buffered data may not have reached the file.
  return std::fclose(f) == 0 && written;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tesmar-lv2-ttl BUNDLE_DIR BINARY MINOR MICRO\n");
    // A wrong argument count exits with 2, apart from the 1 used when writing fails.
    return 2;
  }
  // uri is the plug-in's URI in angle brackets, ready to use as a Turtle subject or object.
  const std::string dir = argv[1], uri = std::string("<") + lv2_uri + ">";
  const std::string manifest = std::string(prefixes) + uri + "\n  a lv2:Plugin ;\n  lv2:binary <" +
                               argv[2] + "> ;\n  rdfs:seeAlso <tesmar.ttl> .\n" + window_statements(uri, argv[2]);

  std::string ports;
  // The four audio ports come first, with no separator before port 0.
  for (unsigned k = in_left; k <= out_right; ++k) ports += (k ? ", " : "") + audio_port(k);
  for (int number = 1; number <= tone_parameter_count; ++number) {
    const SliderSetting& s = slider_settings[number - 1];
    // Each slider's index is first_slider + number - 1, which keeps the Turtle in the Port enum's
    // order. Its symbol is the settings key, and its name is the window's label.
    ports += ", " + control_port(first_slider + number - 1, s.key, s.label, s.default_percent,
                                 slider_maximum, "lv2:portProperty lv2:integer ;\n    units:unit units:pc");
  }
  // Unlike the LADSPA hint, the EBS default here comes from default_vbass_enable.
  ports += ", " + control_port(ebs_switch, ebs_symbol, ebs_name, default_vbass_enable, 1,
                               "lv2:portProperty lv2:toggled");
  // The host's bypass: off fades to the dry input, on fades back.
  ports += ", " + control_port(enabled_switch, enabled_symbol, enabled_name, 1, 1,
                               "lv2:portProperty lv2:toggled ;\n    lv2:designation lv2:enabled");
  // The clip switch comes last, at clip_switch, after the bypass port that only LV2 has.
  ports += ", " + control_port(clip_switch, clip_symbol, clip_name, default_clip, 1, "lv2:portProperty lv2:toggled");

  // The minor and micro versions are copied in from the command line as given.
  const std::string plugin =
      std::string(prefixes) + uri + "\n  a lv2:Plugin, lv2:EQPlugin, doap:Project ;\n  doap:name \"" + name +
      "\" ;\n  doap:license <https://spdx.org/licenses/" + license + "> ;\n  lv2:minorVersion " + argv[3] +
      " ;\n  lv2:microVersion " + argv[4] + " ;\n  doap:maintainer [ a <http://xmlns.com/foaf/0.1/Person> ; "
      "<http://xmlns.com/foaf/0.1/name> \"" + maker + "\" ] ;\n"
      "  rdfs:comment \"Bass and treble tone control with a pre-amp and an enhanced-bass stage (EBS). "
      "Sliders in percent as in the plug-in's window; at any sample rate the sound is the one they give at 44100 frames per second.\" ;\n"
      "  lv2:optionalFeature lv2:hardRTCapable ;\n  lv2:port " + ports + " .\n";
  // Factory presets: named in the manifest, where hosts look for them, and
  // described in presets.ttl, which hosts read when a preset is chosen.
  std::string preset_manifest = "\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n";
  std::string presets = preset_prefixes;
  for (const FactoryPreset& p : factory_presets) {
    // The plug-in URI, '#' and the fragment: "neutral" gives <urn:tesmar:dsp#neutral>.
    const std::string subject = "<" + factory_preset_uri(p) + ">";
    preset_manifest += "\n" + subject + "\n  a pset:Preset ;\n  lv2:appliesTo " + uri +
                       " ;\n  rdfs:seeAlso <presets.ttl> .\n";
    // Every factory preset states the clip switch as default_clip, so choosing one also resets the
    // clip switch.
    presets += lv2_preset_statements(subject, p.label, p.comment, p.controls, default_clip) + "\n";
  }
  // Because of &&, the writes stop at the first failure. The exit code is 0 only if all three
  // files are written, and 1 otherwise; the preset entries go into manifest.ttl.
  return write(dir + "/manifest.ttl", manifest + preset_manifest) && write(dir + "/tesmar.ttl", plugin) &&
                 write(dir + "/presets.ttl", presets)
             ? 0
             : 1;
}
