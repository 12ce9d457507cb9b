#include "ui/slider.h"

#include <climits>

#include "settings/settings_rules.h"
#include "settings/slider_settings.h"
#include "surfaces/blit.h"
#include "ui/window_shell.h"

int slider_value(int position) { return percent_from_position(position); }

int position_for_value(int percent) { return (percent * slider_travel + 99) / 100; }

namespace {
int within_percent(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }
}  // namespace

Slider::Slider(WindowState& owner, int parameter_number) : Component(&owner), parameter(parameter_number) {
  width = travel + knob_width;
  height = knob_height;
}

void Slider::load_percent(int percent) {
  position = position_from_percent(percent);
  percent_read_ = percent;
  moved_ = false;
}

int Slider::percent_to_store() const { return moved_ ? slider_value(position) : percent_read_; }

int Slider::percent() const { return within_percent(percent_to_store()); }

void Slider::move_to(int new_position) {
  const int shown = percent_to_store();
  position = new_position;
  moved_ = true;
  shell_slider_moved(*window, parameter, slider_value(position));
  invalidate();
  if (percent_to_store() != shown) shell_control_event(*window, ControlEvent::value, this);
}

void Slider::step_value(int percent_delta) {
  const int from = percent();
  const int to = within_percent(from + percent_delta);
  // The same move as a drag: parameter, stored value and repaint.
  if (to != from || percent_to_store() != from) move_to(position_for_value(to));
}

ControlFacts Slider::facts() {
  ControlFacts f;
  f.role = ControlRole::slider;
  f.name = parameter >= 1 && parameter <= slider_count ? slider_settings[parameter - 1].wide_label : L"";
  f.value = percent();
  return f;
}

void Slider::mouse_down(int px, int) {
  last_x = px;
  window->capture_slider = this;
  shell_capture_pointer(*window);
  // The knob covers 16 columns here, both ends inclusive: a press there grabs it where it is.
  const long long knob_left = static_cast<long long>(x) + position;
  if (knob_left <= px && px <= knob_left + knob_width) return;
  const long long r = static_cast<long long>(px) - x;
  if (r < knob_width) {
    move_to(0);
  } else if (r > travel) {
    move_to(travel);
  } else {
    move_to(static_cast<int>(r) - knob_width / 2);  // centre the knob on the pointer
  }
}

void Slider::mouse_move(int, int, unsigned) {
  if (window->capture_slider != this) return;
  // The message may be stale; the pointer itself says where the drag stands.
  const int cursor_x = shell_pointer_x(*window);
  const long long n = static_cast<long long>(position) + cursor_x - last_x;
  // Out of the track: drop the step so the knob keeps its distance to the pointer.
  if (n < 0 || n > travel) return;
  last_x = cursor_x;
  move_to(static_cast<int>(n));
}

void Slider::mouse_up(int, int) {
  window->capture_slider = nullptr;
  shell_release_pointer(*window);
}

void Slider::draw(LICE_IBitmap* target) {
  const BlitRect knob = {0, 0, knob_width, knob_height};
  long long knob_x = static_cast<long long>(x) + position;
  // A stored percentage far out of range puts the knob off the surface; keep it there.
  if (knob_x > INT_MAX) knob_x = INT_MAX;
  if (knob_x < INT_MIN) knob_x = INT_MIN;
  blit(target, window->images.knob, static_cast<int>(knob_x), y, &knob, 1.0f, blit_copy_by_alpha);
}
