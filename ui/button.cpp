/*
 * Draws each button from its normal or pressed image and turns a press then a release into
 * on_click, which the three named subclasses send to the window shell through the owning
 * WindowState. facts() tells readers each is a push button whose default action is Press, and
 * activate runs that action without the mouse.
 */
#include "ui/button.h"

#include "surfaces/blit.h"
#include "ui/window_shell.h"

const char donation_address[] = "https://tesmar.example/donate";

void draw_whole_image(LICE_IBitmap* target, LICE_MemBitmap* image, int x, int y) {
  if (!image) return;
  const BlitRect whole = {0, 0, image->width(), image->height()};
  blit(target, image, x, y, &whole, 1.0f, blit_copy_by_alpha);
}

Button::Button(WindowState& owner, LICE_MemBitmap* normal, LICE_MemBitmap* pressed_look)
    : Component(&owner), normal_image(normal), pressed_image(pressed_look) {
  // The size comes from the normal image alone; a pressed image of another size is drawn from the
  // same corner but hit-tested by this box.
  width = normal ? normal->width() : 0;
  height = normal ? normal->height() : 0;
}

void Button::mouse_down(int, int) {
  pressed = true;
  invalidate();
}

void Button::mouse_up(int, int) {
  // The action runs before the button is drawn released.
  if (pressed) on_click();
  pressed = false;
  invalidate();
}

// Leaving clears pressed, so a release after the pointer comes back clicks nothing.
void Button::mouse_leave(unsigned) {
  pressed = false;
  invalidate();
}

void Button::draw(LICE_IBitmap* target) {
  draw_whole_image(target, pressed ? pressed_image : normal_image, x, y);
}

void Button::on_click() {}

// As a click: the action, then the repaint.
void Button::activate() {
  on_click();
  invalidate();
}

ControlFacts Button::facts() {
  ControlFacts f;
  f.role = ControlRole::push_button;
  f.default_action = L"Press";
  return f;
}

namespace {
ControlFacts button_named(ControlFacts f, const wchar_t* name) {
  f.name = name;
  return f;
}
}  // namespace

ControlFacts CloseButton::facts() { return button_named(Button::facts(), L"Close"); }
ControlFacts DonateButton::facts() { return button_named(Button::facts(), L"Donate"); }
ControlFacts AboutButton::facts() { return button_named(Button::facts(), L"About"); }

void CloseButton::on_click() { shell_close_window(*window); }

void DonateButton::on_click() { shell_open_donation_page(*window); }

void AboutButton::on_click() { shell_show_about(*window); }
