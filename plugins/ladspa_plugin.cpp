// The processor as a LADSPA plug-in (tesmar_ladspa.so, label "tesmar").
#include <ladspa.h>

#include <new>

#include "plugins/stereo_plugin.h"

namespace {
using namespace stereo_plugin;

// LADSPA can state a default only as a bound, a quarter step between the
// bounds, 0, 1 or 100: the nearest of these to each slider's own default.
constexpr LADSPA_PortRangeHintDescriptor nearest_default_hint(int percent) {
  struct Choice {
    int value;
    LADSPA_PortRangeHintDescriptor hint;
  };
  constexpr Choice choices[] = {
      {0, LADSPA_HINT_DEFAULT_MINIMUM}, {1, LADSPA_HINT_DEFAULT_1},     {25, LADSPA_HINT_DEFAULT_LOW},
      {50, LADSPA_HINT_DEFAULT_MIDDLE}, {75, LADSPA_HINT_DEFAULT_HIGH}, {100, LADSPA_HINT_DEFAULT_MAXIMUM},
  };
  // Starts at the first choice and takes a later one only at a strictly smaller distance, so a tie
  // keeps the lower value: a default of 13 is 12 from both 1 and 25 and gets
  // LADSPA_HINT_DEFAULT_1, while 60 is nearer 50 than 75 and gets LADSPA_HINT_DEFAULT_MIDDLE.
  Choice best = choices[0];
  for (const Choice& c : choices) {
    // The absolute difference, written out by hand.
    const int distance = c.value > percent ? c.value - percent : percent - c.value;
    const int best_distance = best.value > percent ? best.value - percent : percent - best.value;
    if (distance < best_distance) best = c;
  }
  return best.hint;
}

// number is the 1-based parameter number, so slider 1 reads slider_settings[0]; every slider is an
// integer bounded to slider_minimum..slider_maximum.
constexpr LADSPA_PortRangeHint slider_hint(int number) {
  return {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER |
              nearest_default_hint(slider_settings[number - 1].default_percent),
          slider_minimum, slider_maximum};
}

// k indexes audio_ports, so a port's direction comes from that table.
constexpr LADSPA_PortDescriptor audio_kind(int k) {
  return LADSPA_PORT_AUDIO | (audio_ports[k].input ? LADSPA_PORT_INPUT : LADSPA_PORT_OUTPUT);
}
constexpr LADSPA_PortDescriptor control_in = LADSPA_PORT_CONTROL | LADSPA_PORT_INPUT;

// Follows the Port order: four audio ports, the sliders, the EBS switch, then the clip switch in
// the slot LV2 gives its bypass.
constexpr LADSPA_PortDescriptor port_kinds[ladspa_port_count] = {
    audio_kind(0), audio_kind(1), audio_kind(2), audio_kind(3), control_in, control_in,
    control_in,    control_in,    control_in,    control_in,    control_in, control_in, control_in,
};

const char* const port_names[ladspa_port_count] = {
    audio_ports[0].name,     audio_ports[1].name,     audio_ports[2].name,     audio_ports[3].name,
    slider_settings[0].label, slider_settings[1].label, slider_settings[2].label, slider_settings[3].label,
    slider_settings[4].label, slider_settings[5].label, slider_settings[6].label, ebs_name,
    clip_name,
};

// Audio ports take no hints. The EBS switch's default is fixed at 1 here, while the clip switch's
// follows default_clip.
constexpr LADSPA_PortRangeHint port_hints[ladspa_port_count] = {
    {0, 0, 0},      {0, 0, 0},      {0, 0, 0},      {0, 0, 0},
    slider_hint(1), slider_hint(2), slider_hint(3), slider_hint(4),
    slider_hint(5), slider_hint(6), slider_hint(7), {LADSPA_HINT_TOGGLED | LADSPA_HINT_DEFAULT_1, 0, 0},
    {LADSPA_HINT_TOGGLED | (default_clip ? LADSPA_HINT_DEFAULT_1 : LADSPA_HINT_DEFAULT_0), 0, 0},
};

LADSPA_Handle instantiate(const LADSPA_Descriptor*, unsigned long rate) {
  // With nothrow, a failed allocation returns null rather than throwing.
  return new (std::nothrow) Instance(static_cast<double>(rate));
}

// LADSPA's ports are the instance's, save the clip switch, which takes the
// place where LV2 has its bypass.
void connect_port(LADSPA_Handle instance, unsigned long port, LADSPA_Data* data) {
  // Port numbers beyond the LADSPA table are ignored.
  if (port >= ladspa_port_count) return;
  // Only the clip port is renumbered; every lower number is the same in both plug-ins. The
  // instance's bypass control is never connected here, so it reads as enabled and never fades to
  // the dry input.
  static_cast<Instance*>(instance)->connect(port == ladspa_clip_port ? clip_switch : static_cast<unsigned>(port), data);
}

void activate(LADSPA_Handle instance) { static_cast<Instance*>(instance)->activate(); }

void run(LADSPA_Handle instance, unsigned long frames) {
  // The host's frame count is narrowed to unsigned for the instance.
  static_cast<Instance*>(instance)->run(static_cast<unsigned>(frames));
}

// Frees the instance that instantiate allocated.
void cleanup(LADSPA_Handle instance) { delete static_cast<Instance*>(instance); }

// The null entries leave out the implementation data, run_adding, set_run_adding_gain and
// deactivate.
const LADSPA_Descriptor descriptor = {
    ladspa_id,   ladspa_label, LADSPA_PROPERTY_HARD_RT_CAPABLE, name,    maker,   license,
    ladspa_port_count,  port_kinds,   port_names,                      port_hints, nullptr, instantiate,
    connect_port, activate,    run,                             nullptr, nullptr, nullptr,
    cleanup,
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
  // Only index 0 has a plug-in; the null for any other index tells the host there are no more.
  return index == 0 ? &descriptor : nullptr;
}
