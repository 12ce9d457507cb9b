/*
 * A skinned toggle whose state lives in the shell's switch. A press shows the pressed image; the
 * release flips the switch and tells screen readers.
 */
#include "ui/ebs_button.h"

#include "ui/button.h"
#include "ui/window_shell.h"

EBSButton::EBSButton(WindowState& owner)
    : Component(&owner),
      on_image(owner.images.ebs_on),
      pressed_image(owner.images.ebs_pressed),
      off_image(owner.images.ebs_off) {
  // The size comes from the on image, and is 0 by 0 when the skin did not load it.
  width = on_image ? on_image->width() : 0;
  height = on_image ? on_image->height() : 0;
}

bool EBSButton::on() { return shell_switch_on(*window); }

void EBSButton::mouse_down(int, int) {
  pressed = true;
  invalidate();
}

namespace {
void turn(EBSButton* toggle) {
  shell_set_switch(*toggle->window, !toggle->on());
  shell_control_event(*toggle->window, ControlEvent::state, toggle);
}
}  // namespace

void EBSButton::mouse_up(int, int) {
  // A release flips the switch only after a press on the button with no leave in between.
  if (pressed) turn(this);
  pressed = false;
  invalidate();
}

void EBSButton::activate() {
  turn(this);
  invalidate();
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
  invalidate();
}

void EBSButton::draw(LICE_IBitmap* target) {
  // The pressed image wins over the switch's state.
  LICE_MemBitmap* image = pressed ? pressed_image : on() ? on_image : off_image;
  draw_whole_image(target, image, x, y);
}
