// The two-state toggle that switches the enhanced bass stage on and off. Its
// state is the processor's own switch, tone_parameters.vbass_enable: on for
// any non-zero value, so the two can never disagree.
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
  void activate() override;
  ControlFacts facts() override;
  bool on() const;

  bool pressed = false;
  LICE_MemBitmap* on_image;
  LICE_MemBitmap* pressed_image;
  LICE_MemBitmap* off_image;
};
