// The UI's side of the plug-in's control ports: the sliders' and the EBS
// switch's, in the ports' own units (percent, 0 or 1). The host's bypass port
// is the host's alone.
#pragma once
#include <cstdint>

#include "lv2ui/ui_instance.h"

// Writes a slider's percentage or the switch to the plug-in when it differs
// from what the port holds.
void write_slider(UiInstance& ui, int parameter, int percent);
void write_switch(UiInstance& ui, bool on);

// A value the host reports (automation, a preset, another UI): the knob or the
// switch follows without writing back. Out-of-range values are held to the
// range; not-a-number, other formats and other ports are ignored, and so is a
// value for the slider the pointer holds.
void receive_port_value(UiInstance& ui, uint32_t port, uint32_t format, const void* buffer);
