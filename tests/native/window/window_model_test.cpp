// The window model away from any system window: a recording shell stands in
// for the DLL's Windows window and the LV2 UI's X11 one.
#include <gtest/gtest.h>

#include <vector>

#include "surfaces/lice_mem_bitmap.h"
#include "ui/control_list.h"
#include "ui/keyboard_focus.h"
#include "ui/slider.h"
#include "ui/window_model.h"
#include "ui/window_shell.h"

namespace {
// What a shell was asked, per window.
struct Recorder {
  // shell_pointer_x reports pointer_x, so a test sets it before each move. switch_on starts on, so
  // the first click on the toggle records false.
  int pointer_x = 0;
  bool switch_on = true;
  bool captured = false;
  int invalidations = 0;
  int closes = 0, abouts = 0, donations = 0;
  std::vector<std::pair<int, int>> slider_writes;  // parameter, percent
  std::vector<bool> switch_writes;
};
// Each window's shell pointer is its own Recorder. Every shell function below therefore records
// only for the window it was called for, which is what lets two windows be compared.
Recorder& recorder(WindowState& state) { return *static_cast<Recorder*>(state.shell); }
}  // namespace

// These are the shell functions the window model calls, defined here to record instead of touching
// a system window. The window-drag functions and control events do nothing.
void shell_invalidate(WindowState& s) { ++recorder(s).invalidations; }
void shell_capture_pointer(WindowState& s) { recorder(s).captured = true; }
void shell_release_pointer(WindowState& s) { recorder(s).captured = false; }
int shell_pointer_x(WindowState& s) { return recorder(s).pointer_x; }
void shell_begin_window_drag(WindowState&) {}
void shell_drag_window(WindowState&) {}
void shell_end_window_drag(WindowState&) {}
void shell_slider_moved(WindowState& s, int parameter, int percent) {
  recorder(s).slider_writes.push_back({parameter, percent});
}
void shell_set_switch(WindowState& s, bool on) {
  recorder(s).switch_on = on;
  recorder(s).switch_writes.push_back(on);
}
bool shell_switch_on(WindowState& s) { return recorder(s).switch_on; }
void shell_close_window(WindowState& s) { ++recorder(s).closes; }
void shell_show_about(WindowState& s) { ++recorder(s).abouts; }
void shell_open_donation_page(WindowState& s) { ++recorder(s).donations; }
void shell_control_event(WindowState&, ControlEvent, Component*) {}

namespace {
// A window with plain-coloured stand-ins for the skin, at the default percentages.
class ModelWindow {
 public:
  // Every skin image is filled with one plain colour, so compose_window has something to draw and
  // pictures can differ only through controls or the focus mark.
  ModelWindow() : back_buffer_(main_window_width, main_window_height) {
    state.shell = &record;
    state.back_buffer = &back_buffer_;
    state.images.background = fill(background_, 0xFF202020u);
    state.images.knob = fill(knob_, 0xFFC0C0C0u);
    for (auto* image : {&close_, &about_, &donate_}) fill(*image, 0xFF808080u);
    state.images.close = &close_;
    state.images.about = &about_;
    state.images.donate = &donate_;
    state.images.ebs_on = fill(ebs_, 0xFF00FF00u);
    // The controls are created first and then given their percentages. The destructor releases
    // them.
    create_controls(state);
    // Slider index 1, bass gain, starts at 25 and is reported to the shell as parameter 2.
    const int percent[slider_count] = {82, 25, 0, 46, 69, 16, 46};
    load_slider_percents(state, percent);
  }
  ~ModelWindow() { release_controls(state); }

  std::vector<uint32_t> picture() {
    // Composes and then copies a fixed number of back-buffer pixels, so that two compositions can
    // be compared with ==.
    compose_window(state);
    return std::vector<uint32_t>(back_buffer_.pixels(), back_buffer_.pixels() + 202 * 259);
  }
  Slider& bass_gain() { return *state.sliders[1]; }

  Recorder record;
  WindowState state;

 private:
  static LICE_MemBitmap* fill(LICE_MemBitmap& image, uint32_t colour) {
    for (int i = 0; i < image.width() * image.height(); ++i) image.pixels()[i] = colour;
    return &image;
  }
  LICE_MemBitmap back_buffer_;
  LICE_MemBitmap background_{main_window_width, main_window_height};
  LICE_MemBitmap knob_{knob_width, knob_height};
  LICE_MemBitmap close_{close_box.width, close_box.height};
  LICE_MemBitmap about_{about_box.width, about_box.height};
  LICE_MemBitmap donate_{donate_box.width, donate_box.height};
  LICE_MemBitmap ebs_{toggle_box.width, toggle_box.height};
};

const int bass_gain_y = slider_top[1] + 4;
}  // namespace

TEST(WindowModel, ADragWritesEachNewValueAndAHostValueWritesNothingBack) {
  ModelWindow w;
  // The press lands 5 pixels inside the knob, so it grabs the knob instead of moving the slider.
  const int grab_x = slider_left + w.bass_gain().position + 5;
  route_mouse_down(w.state, grab_x, bass_gain_y);
  EXPECT_TRUE(w.record.captured);
  EXPECT_TRUE(w.record.slider_writes.empty()) << "a press on the knob moves nothing";
  for (int dx = 1; dx <= 20; ++dx) {
    // pointer_x is kept equal to the move's x, so the position the model reads from the shell
    // agrees with the event. Each of the 20 moves must write one value.
    w.record.pointer_x = grab_x + dx;
    route_mouse_move(w.state, grab_x + dx, bass_gain_y, 0);
  }
  route_mouse_up(w.state, grab_x + 20, bass_gain_y);
  EXPECT_FALSE(w.record.captured);
  ASSERT_EQ(w.record.slider_writes.size(), 20u);
  EXPECT_EQ(w.record.slider_writes.back(), (std::pair<int, int>{2, slider_value(28 + 20)}));
  // Because the pointer moves only to the right, the written percents never fall.
  for (size_t i = 1; i < w.record.slider_writes.size(); ++i)
    EXPECT_GE(w.record.slider_writes[i].second, w.record.slider_writes[i - 1].second);

  w.record.slider_writes.clear();
  const int before = w.record.invalidations;
  // A host value changes the shown percent and repaints once. The same value again, or slider
  // number 9, repaints nothing. None of this is written back to the shell.
  show_slider_percent(w.state, 2, 90);
  EXPECT_EQ(w.bass_gain().percent_to_store(), 90);
  EXPECT_GT(w.record.invalidations, before);
  show_slider_percent(w.state, 2, 90);  // unchanged: no repaint
  show_slider_percent(w.state, 9, 50);  // no such slider
  EXPECT_EQ(w.record.invalidations, before + 1);
  EXPECT_TRUE(w.record.slider_writes.empty());
}

TEST(WindowModel, KeysAndTheWheelTakeTheSlidersPathAndTheMarkShowsOnlyAfterAKey) {
  ModelWindow w;
  const std::vector<uint32_t> untouched = w.picture();
  // The press takes the focus, but with no key yet no focus mark is drawn, so the picture stays
  // the same.
  note_pointer_press(w.state, slider_left + 1, bass_gain_y);  // a press focuses, no mark
  EXPECT_EQ(w.state.focused_control, &w.bass_gain());
  EXPECT_EQ(w.picture(), untouched);

  // Each key acts on the focused bass gain slider, starting from 25: right gives 26, page up 36,
  // end 100, down 99 and home 0.
  const struct {
    WindowKey key;
    int percent;
  } keys[] = {{WindowKey::right, 26},
              {WindowKey::page_up, 36},
              {WindowKey::end, 100},
              {WindowKey::down, 99},
              {WindowKey::home, 0}};
  for (const auto& k : keys) {
    ASSERT_TRUE(handle_key_down(w.state, k.key, false, false));
    EXPECT_EQ(w.record.slider_writes.back(), (std::pair<int, int>{2, k.percent}));
  }
  EXPECT_TRUE(w.state.focus_mark_shown);
  EXPECT_NE(w.picture(), untouched);

  w.record.slider_writes.clear();
  // A wheel delta of 60 is half of 120. The first call is taken but writes nothing; the second
  // completes a notch and moves the slider from 0 to 1.
  EXPECT_TRUE(handle_wheel(w.state, 60, slider_left + 50, bass_gain_y));
  EXPECT_TRUE(w.record.slider_writes.empty()) << "half a notch waits for the other half";
  EXPECT_TRUE(handle_wheel(w.state, 60, slider_left + 50, bass_gain_y));
  EXPECT_EQ(w.record.slider_writes.back(), (std::pair<int, int>{2, 1}));
  EXPECT_FALSE(handle_wheel(w.state, 120, 100, 250)) << "not over a slider";

  // Escape closes the window through the shell.
  handle_key_down(w.state, WindowKey::escape, false, false);
  EXPECT_EQ(w.record.closes, 1);
}

TEST(WindowModel, ButtonsAndTheSwitchAskTheShell) {
  ModelWindow w;
  const struct {
    ControlBox box;
    // Points to the Recorder counter that each button should raise, read back with .* below.
    int Recorder::*count;
  } buttons[] = {
      {close_box, &Recorder::closes}, {about_box, &Recorder::abouts}, {donate_box, &Recorder::donations}};
  for (const auto& b : buttons) {
    route_mouse_down(w.state, b.box.left + 1, b.box.top + 1);
    route_mouse_up(w.state, b.box.left + 1, b.box.top + 1);
    EXPECT_EQ(w.record.*b.count, 1);
  }
  // The recorder starts with the switch on, so one click must write exactly one false.
  route_mouse_down(w.state, toggle_box.left + 1, toggle_box.top + 1);
  route_mouse_up(w.state, toggle_box.left + 1, toggle_box.top + 1);
  EXPECT_EQ(w.record.switch_writes, std::vector<bool>{false});
}

TEST(WindowModel, TwoWindowsKeepTheirOwnState) {
  // Each ModelWindow has its own Recorder and WindowState. Focusing a and moving its slider must
  // leave b at its starting 25, unfocused, with no writes and with a different picture.
  ModelWindow a, b;
  note_pointer_press(a.state, slider_left + 1, bass_gain_y);
  handle_key_down(a.state, WindowKey::end, false, false);
  EXPECT_EQ(a.bass_gain().percent_to_store(), 100);
  EXPECT_EQ(b.bass_gain().percent_to_store(), 25);
  EXPECT_EQ(b.state.focused_control, nullptr);
  EXPECT_TRUE(b.record.slider_writes.empty());
  EXPECT_NE(a.picture(), b.picture());
}
