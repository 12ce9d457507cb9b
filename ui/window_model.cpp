/*
 * Builds the main window's controls into a ControlList, keeping the seven sliders also in the
 * state by parameter number - 1. It composes the picture into the back buffer and moves sliders
 * for values that come from outside. create_controls reads the button images from the state, so it
 * must come after they are loaded. release_controls deletes the controls through the list, then
 * clears every pointer, keyboard and wheel reference, so nothing dangles.
 */
#include "ui/window_model.h"

#include <new>

#include "surfaces/blit.h"
#include "ui/button.h"
#include "ui/control_list.h"
#include "ui/ebs_button.h"
#include "ui/keyboard_focus.h"
#include "ui/slider.h"
#include "ui/window_shell.h"

namespace {
constexpr int list_grow_by = 1024;

void add_control(WindowState& state, Component* control) {
  // A control the list cannot take (or a list that could not be made) would otherwise be lost.
  if (control && !(state.control_list && state.control_list->add(control))) delete control;
}

template <class ButtonClass>
void add_button(WindowState& state, LICE_MemBitmap* normal, LICE_MemBitmap* pressed, const ControlBox& box) {
  auto* button = new (std::nothrow) ButtonClass(state, normal, pressed);
  if (button) button->set_position(box.left, box.top);
  add_control(state, button);
}

// Runs before creation and after deletion, so the capture, hover, focus and wheel fields never
// point at controls from another list.
void forget_controls(WindowState& state) {
  state.capture_slider = nullptr;
  state.hover_control = nullptr;
  state.dragging_window = false;
  state.focused_control = nullptr;
  state.focus_mark_shown = false;
  state.wheel_control = nullptr;
  state.wheel_remainder = 0;
  for (Slider*& slider : state.sliders) slider = nullptr;
}
}  // namespace

void create_controls(WindowState& state) {
  forget_controls(state);
  state.control_list = new (std::nothrow) ControlList(list_grow_by);
  for (int i = 0; i < slider_count; ++i) {
    // Without a list no slider is made, so the second pass never reaches a null list.
    state.sliders[i] = state.control_list ? new (std::nothrow) Slider(state, i + 1) : nullptr;
    if (state.sliders[i]) state.sliders[i]->set_position(slider_left, slider_top[i]);
  }
  for (Slider*& slider : state.sliders) {
    // A slider the list refuses is deleted and its slot emptied, so sliders[i] holds only controls
    // the list owns.
    if (slider && !state.control_list->add(slider)) {
      delete slider;
      slider = nullptr;
    }
  }
  const SkinImages& images = state.images;
  // The order controls are added is the list order, and so the draw order in compose_window;
  // reading order sorts separately.
  add_button<CloseButton>(state, images.close, images.close_pressed, close_box);
  add_button<AboutButton>(state, images.about, images.about_pressed, about_box);
  auto* toggle = new (std::nothrow) EBSButton(state);
  if (toggle) toggle->set_position(toggle_box.left, toggle_box.top);
  add_control(state, toggle);
  add_button<DonateButton>(state, images.donate, images.donate_pressed, donate_box);
}

void load_slider_percents(WindowState& state, const int (&percent)[slider_count]) {
  for (int i = 0; i < slider_count; ++i) {
    // An empty slot is skipped, and its percentage goes nowhere.
    if (state.sliders[i]) state.sliders[i]->load_percent(percent[i]);
  }
}

void release_controls(WindowState& state) {
  // The list deletes the controls; nothing may reach them afterwards.
  delete state.control_list;
  state.control_list = nullptr;
  forget_controls(state);
}

void compose_window(WindowState& state) {
  LICE_IBitmap* target = state.back_buffer;
  // The background covers the whole window first, then the controls, then the focus mark on top.
  draw_image(target, state.images.background, 0, 0, main_window_width, main_window_height, 1.0f);
  if (ControlList* list = state.control_list) {
    for (int i = 0; i < list->count(); ++i) {
      if (Component* control = list->get(i)) control->draw(target);
    }
  }
  draw_focus_mark(state, target);
}

void show_slider_percent(WindowState& state, int parameter, int percent) {
  if (parameter < 1 || parameter > slider_count) return;
  Slider* slider = state.sliders[parameter - 1];
  // An unchanged value causes no reload and no repaint; load_percent also marks the knob as not
  // moved, so it stores this value.
  if (!slider || slider->percent_to_store() == percent) return;
  slider->load_percent(percent);
  shell_invalidate(state);
}
