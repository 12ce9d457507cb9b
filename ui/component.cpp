/*
 * Gives each control a position, a size and a hit test, with empty handlers that subclasses
 * override; invalidate passes repaints to the owning window's shell.
 */
#include "ui/component.h"

#include "ui/window_shell.h"

void Component::set_position(int new_x, int new_y) {
  x = new_x;
  y = new_y;
}

bool Component::hit_test(int px, int py) {
  // 64-bit differences: a position loaded from the settings may lie anywhere.
  const long long dx = static_cast<long long>(px) - x;
  const long long dy = static_cast<long long>(py) - y;
  // The box runs from x+1 to x+width: at x=10 and width=5, px 11 through 15 hit.
  return dx > 0 && dx <= width && dy > 0 && dy <= height;
}

void Component::mouse_down(int, int) {}
void Component::mouse_up(int, int) {}
void Component::mouse_move(int, int, unsigned) {}
void Component::mouse_enter(unsigned) {}
void Component::mouse_leave(unsigned) {}
void Component::draw(LICE_IBitmap*) {}
void Component::activate() {}
void Component::step_value(int) {}
ControlFacts Component::facts() { return ControlFacts(); }

void Component::invalidate() {
  if (window) shell_invalidate(*window);
}
