// Where everything sits on the two windows, in client pixels. The skin images
// are drawn to these sizes, and the tools that drive the window aim by them.
#pragma once
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

constexpr int main_window_width = 202;
constexpr int main_window_height = 259;
constexpr int about_window_width = 147;
constexpr int about_window_height = 171;

// One slider per parameter, by parameter number - 1: one left edge, each its own
// top, each slider_travel long.
constexpr int slider_count = tone_parameter_count;
constexpr int slider_left = 62;
constexpr int slider_top[slider_count] = {40, 68, 98, 127, 157, 205, 231};
constexpr int knob_width = 15;
constexpr int knob_height = 10;

// The buttons and the toggle: top-left corner and the size of their images.
struct ControlBox {
  int left, top, width, height;
};
constexpr ControlBox close_box = {185, 8, 10, 9};
constexpr ControlBox about_box = {7, 8, 14, 9};
constexpr ControlBox toggle_box = {8, 183, 23, 11};
constexpr ControlBox donate_box = {23, 8, 10, 9};
