// The two-state toggle that switches the enhanced bass stage on and off.
#pragma once
#include "surfaces/lice_mem_bitmap.h"
#include "ui/component.h"

class EBSButton : public Component {
 public:
  // Takes its on, pressed and off images from the skin slots, already loaded.
  EBSButton();
  void mouse_down(int x, int y) override;
  void mouse_up(int x, int y) override;
  void mouse_leave(unsigned keys) override;
  void draw(LICE_IBitmap* target) override;

  bool on = false;
  bool pressed = false;
  LICE_MemBitmap* on_image;
  LICE_MemBitmap* pressed_image;
  LICE_MemBitmap* off_image;
};
