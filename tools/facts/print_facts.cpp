// tesmar-facts OUT: writes the window layout, the slider settings and the skin
// images, as the plug-in is built with them, for the scripts that drive the
// window or draw its skin. One fact a line: a name, then its values separated
// by blanks; a fact with several entries (an image, a label) takes a line each.
#include <cstdio>

#include "resources/skin_image_table.h"
#include "settings/settings_rules.h"
#include "settings/slider_settings.h"
#include "ui/window_layout.h"

namespace {
void print_box(std::FILE* out, const char* name, const ControlBox& box) {
  std::fprintf(out, "%s %d %d %d %d\n", name, box.left, box.top, box.width, box.height);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tesmar-facts OUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "main_window %d %d\n", main_window_width, main_window_height);
  std::fprintf(out, "about_window %d %d\n", about_window_width, about_window_height);
  std::fprintf(out, "slider_left %d\n", slider_left);
  std::fprintf(out, "slider_top");
  for (int top : slider_top) std::fprintf(out, " %d", top);
  std::fprintf(out, "\nslider_travel %d\n", slider_travel);
  std::fprintf(out, "knob %d %d\n", knob_width, knob_height);
  print_box(out, "close_box", close_box);
  print_box(out, "about_box", about_box);
  print_box(out, "toggle_box", toggle_box);
  print_box(out, "donate_box", donate_box);
  std::fprintf(out, "slider_keys");
  for (const SliderSetting& s : slider_settings) std::fprintf(out, " %s", s.key);
  std::fprintf(out, "\ndefault_percents");
  for (const SliderSetting& s : slider_settings) std::fprintf(out, " %d", s.default_percent);
  // Where each knob stands when the settings file has no value for it.
  std::fprintf(out, "\ndefault_positions");
  for (const SliderSetting& s : slider_settings) std::fprintf(out, " %d", position_from_percent(s.default_percent));
  std::fprintf(out, "\n");
  // A label may hold blanks: all of the line after the name is the label.
  for (const SliderSetting& s : slider_settings) std::fprintf(out, "slider_label %s\n", s.label);
#define PRINT_SKIN_IMAGE(id, name, file, width, height) \
  std::fprintf(out, "skin_image %d %s %d %d\n", id, file, width, height);
  SKIN_IMAGES(PRINT_SKIN_IMAGE)
#undef PRINT_SKIN_IMAGE
  return std::fclose(out) == 0 ? 0 : 1;
}
