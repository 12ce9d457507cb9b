// Push buttons drawn from a normal and a pressed image. A click is a press
// and a release on the button without the pointer leaving it in between.
#pragma once
#include "surfaces/lice_mem_bitmap.h"
#include "ui/component.h"

class Button : public Component {
 public:
  // The images stay the caller's. A missing normal image gives a 0 x 0
  // button, which nothing can hit and which draws nothing.
  Button(WindowState& window, LICE_MemBitmap* normal_image, LICE_MemBitmap* pressed_image);
  void mouse_down(int x, int y) override;
  void mouse_up(int x, int y) override;
  void mouse_leave(unsigned keys) override;
  void draw(LICE_IBitmap* target) override;
  virtual void on_click();
  void activate() override;
  ControlFacts facts() override;

  bool pressed = false;
  LICE_MemBitmap* normal_image;
  LICE_MemBitmap* pressed_image;
};

// Hides the main window, as its close message does.
class CloseButton : public Button {
 public:
  using Button::Button;
  void on_click() override;
  ControlFacts facts() override;
};

// Opens the donation page in the user's browser.
class DonateButton : public Button {
 public:
  using Button::Button;
  void on_click() override;
  ControlFacts facts() override;
};

// Shows the about panel, which the next press hides.
class AboutButton : public Button {
 public:
  using Button::Button;
  void on_click() override;
  ControlFacts facts() override;
};

extern const char donation_address[];

// Draws the whole of image at (x, y), copied by its alpha; nothing when absent.
void draw_whole_image(LICE_IBitmap* target, LICE_MemBitmap* image, int x, int y);
