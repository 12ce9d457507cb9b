/*
 * Carries values between the UI's controls and the plug-in's ports in both directions, with
 * ui.percent and ui.switch_on as the UI's record of each port. The writers update that record
 * before calling the host's write function, and only when the value changes. receive_port_value
 * updates the record and the display from the host's reports without calling the write function,
 * so a report is never echoed back to the host.
 */
#include "lv2ui/ui_ports.h"

#include <cmath>

#include "plugins/stereo_plugin.h"
#include "ui/slider.h"
#include "ui/window_model.h"

void write_slider(UiInstance& ui, int parameter, int percent) {
  // Parameters are numbered from 1 while percent is indexed from 0: parameter 3 is percent[2] and
  // port first_slider + 2.
  if (parameter < 1 || parameter > slider_count || ui.percent[parameter - 1] == percent) {
    return;
  }
  ui.percent[parameter - 1] = percent;
  const float value = static_cast<float>(percent);
  ui.write_function(ui.controller, stereo_plugin::first_slider + parameter - 1, sizeof value, 0, &value);
}

void write_switch(UiInstance& ui, bool on) {
  if (ui.switch_on == on) {
    return;
  }
  ui.switch_on = on;
  const float value = on ? 1.0f : 0.0f;
  ui.write_function(ui.controller, stereo_plugin::ebs_switch, sizeof value, 0, &value);
}

void receive_port_value(UiInstance& ui, uint32_t port, uint32_t format, const void* buffer) {
  // Format 0 is LV2's plain float control value; any other protocol, or a missing buffer, is
  // dropped.
  if (format != 0 || !buffer) {
    return;
  }
  const float value = *static_cast<const float*>(buffer);
  if (std::isnan(value)) {
    return;
  }
  if (port >= stereo_plugin::first_slider && port < stereo_plugin::first_slider + unsigned(slider_count)) {
    const int parameter = static_cast<int>(port - stereo_plugin::first_slider) + 1;
    // The hand on the knob wins: a value the host sends meanwhile (its echo of
    // an earlier step, say) would make the knob jump back under the pointer.
    if (ui.state.capture_slider && ui.state.capture_slider->parameter == parameter) return;
    ui.percent[parameter - 1] = stereo_plugin::percent_of(value);
    show_slider_percent(ui.state, parameter, ui.percent[parameter - 1]);
  } else if (port == stereo_plugin::ebs_switch) {
    const bool on = stereo_plugin::switch_of(value) != 0;
    if (on != ui.switch_on) {
      ui.switch_on = on;
      // The window model reads the switch through shell_switch_on, so marking the picture dirty is
      // enough to show the change.
      ui.dirty = true;
    }
  }
}
