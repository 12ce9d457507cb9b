// The two-state toggle that switches the enhanced bass stage on and off. Its
// state is the shell's switch (the DLL: the processor's own vbass_enable, on
// for any non-zero value), so the two can never disagree.
#pragma once
#include "surfaces/lice_mem_bitmap.h"
#include "ui/component.h"

class EBSButton : public Component {
 public:
  // Takes its on, pressed and off images from the window's skin, already loaded.
  explicit EBSButton(WindowState& window);
  void mouse_down(int x, int y) override;
  void mouse_up(int x, int y) override;
  void mouse_leave(unsigned keys) override;
  void draw(LICE_IBitmap* target) override;
  void activate() override;
  ControlFacts facts() override;
  bool on();

  bool pressed = false;
  LICE_MemBitmap* on_image;
  LICE_MemBitmap* pressed_image;
  LICE_MemBitmap* off_image;
};
