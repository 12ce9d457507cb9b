#include "ui/ebs_button.h"

#include "dsp/tone_parameters.h"
#include "ui/button.h"
#include "ui/control_events.h"
#include "ui/skin_images.h"
#include "ui/window_settings.h"

EBSButton::EBSButton()
    : on_image(image_ebs_on), pressed_image(image_ebs_pressed), off_image(image_ebs_off) {
  width = on_image ? on_image->width() : 0;
  height = on_image ? on_image->height() : 0;
}

bool EBSButton::on() const { return tone_parameters.vbass_enable.load(std::memory_order_relaxed) != 0; }

void EBSButton::mouse_down(int, int) {
  pressed = true;
  invalidate_main_window();
}

namespace {
// A stored flag may be any integer; a click leaves 1 or 0.
void turn(EBSButton* toggle) {
  tone_parameters.vbass_enable.store(toggle->on() ? 0 : 1, std::memory_order_relaxed);
  note_settings_changed();
  notify_control_event(EVENT_OBJECT_STATECHANGE, toggle);
}
}  // namespace

void EBSButton::mouse_up(int, int) {
  if (pressed) turn(this);
  pressed = false;
  invalidate_main_window();
}

void EBSButton::activate() {
  turn(this);
  invalidate_main_window();
}

ControlFacts EBSButton::facts() {
  ControlFacts f;
  f.role = ControlRole::check_button;
  f.name = L"Enhanced Bass System";
  f.checked = on();
  f.default_action = L"Toggle";
  return f;
}

void EBSButton::mouse_leave(unsigned) {
  pressed = false;
  invalidate_main_window();
}

void EBSButton::draw(LICE_IBitmap* target) {
  LICE_MemBitmap* image = pressed ? pressed_image : on() ? on_image : off_image;
  draw_whole_image(target, image, x, y);
}
