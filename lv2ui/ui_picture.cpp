/*
 * Composes the window's picture, then lays the about panel over it while that panel is shown.
 */
#include "lv2ui/ui_instance.h"
#include "surfaces/blit.h"
#include "ui/window_model.h"

void compose_picture(UiInstance& ui) {
  compose_window(ui.state);
  if (ui.about_shown) {
    draw_image(ui.state.back_buffer, ui.about_panel, about_panel_left, about_panel_top, about_window_width,
               about_window_height, 1.0f);
  }
}
