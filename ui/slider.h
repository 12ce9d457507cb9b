// A horizontal slider: a 15-pixel knob travelling 112 pixels, driving one
// processing parameter (1..7).
#pragma once
#include "ui/component.h"
#include "ui/window_layout.h"

class Slider : public Component {
 public:
  static constexpr int travel = slider_travel;
  static constexpr int knob_width = ::knob_width;
  static constexpr int knob_height = ::knob_height;

  Slider(WindowState& window, int parameter);
  void mouse_down(int x, int y) override;
  void mouse_up(int x, int y) override;
  void mouse_move(int x, int y, unsigned keys) override;
  void draw(LICE_IBitmap* target) override;
  void step_value(int percent_delta) override;
  ControlFacts facts() override;

  // Places the knob for a stored percentage, which stays the one to store
  // until the knob moves: reading and writing back changes nothing.
  void load_percent(int percent);
  // The percentage read while the knob has not moved since; else its position's.
  int percent_to_store() const;
  // What the slider shows to the keyboard and screen readers: the stored
  // percentage, kept within 0..100.
  int percent() const;

  int last_x = 0;    // client x of the pointer at the grab or the last accepted step
  int position = 0;  // knob offset from x; 0..112 once moved, anything when loaded
  int parameter;

 private:
  void move_to(int new_position);

  int percent_read_ = 0;
  bool moved_ = false;
};

// Value of a knob position: position / 112 * 100, truncated.
int slider_value(int position);
// The first knob position whose value is percent (0..100), so that every
// percentage, and so every step of 1 %, has a position of its own.
int position_for_value(int percent);
