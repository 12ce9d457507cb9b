// How much larger than the skin the window is drawn: 1, 2 or 3.
#pragma once
#include <X11/Xlib.h>
#include <lv2/core/lv2.h>

// The host's ui:scaleFactor where its options give one (mapped with the
// host's urid:map), else the X server's Xft.dpi over 96, else 1; rounded to
// the nearest whole factor and held to 1..3.
int ui_scale(const LV2_Feature* const* features, Display* display);
