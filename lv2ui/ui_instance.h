// One LV2 UI instance: its own window state, its X view, the host's port
// writer and the values the host knows.
#pragma once
#include <lv2/ui/ui.h>

#include <bitset>

#include "lv2ui/x11_view.h"
#include "ui/window_state.h"

struct UiInstance {
  WindowState state;
  X11View view;

  LV2UI_Write_Function write_function = nullptr;
  LV2UI_Controller controller = nullptr;
  // What the plug-in's ports hold as far as this UI knows: written by it, or
  // told by the host. A control writes only when it differs.
  int percent[slider_count] = {};
  bool switch_on = false;

  // The back buffer where it is not the X image itself (see image_as_picture).
  LICE_MemBitmap* own_back_buffer = nullptr;
  // The about panel, drawn over the window until the next press.
  LICE_MemBitmap* about_panel = nullptr;
  bool about_shown = false;

  bool dirty = true;    // the picture differs from what the window shows
  bool closed = false;  // the close button was used: idle() reports it
  bool mapped = false;
  // The pointer of the event being handled: client x in skin pixels, and on the screen.
  int pointer_x = 0;
  int pointer_root_x = 0, pointer_root_y = 0;
  // Keys held, by key code, to tell a repeat from a new press.
  std::bitset<256> keys_down;
};

inline UiInstance& ui_of(WindowState& state) { return *static_cast<UiInstance*>(state.shell); }

// Where the about panel stands: centred over the main window.
constexpr int about_panel_left = (main_window_width - about_window_width) / 2;
constexpr int about_panel_top = (main_window_height - about_window_height) / 2;

// Background, controls, focus mark and, when shown, the about panel.
void compose_picture(UiInstance& ui);
