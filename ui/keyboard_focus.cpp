/*
 * Keeps the focused control, and whether its mark is shown, in WindowState, and repaints only when
 * something drawn changes. Tab goes through focus_on, which also raises the reader event.
 * draw_focus_mark writes the dotted frame straight into the target's pixels.
 */
#include "ui/keyboard_focus.h"

#include <cstdint>

#include "surfaces/lice_bitmap.h"
#include "ui/reading_order.h"
#include "ui/window_shell.h"

namespace {
// The skin's light text colour, opaque, as the surfaces store it.
constexpr uint32_t mark_colour = 0xFFD6DBE1u;

void put_dot(LICE_IBitmap* target, int x, int y) {
  // Every other pixel, counted across the surface, as the system's own dotted frames.
  if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= target->width() || y >= target->height()) return;
  // A bottom-up surface stores row 0 last, so y is flipped before indexing.
  const int row = target->is_bottom_up() ? target->height() - 1 - y : y;
  target->pixels()[row * target->row_stride() + x] = mark_colour;
}
}  // namespace

void move_focus_mark(WindowState& state, Component* control) {
  if (control == state.focused_control) return;
  state.focused_control = control;
  if (state.focus_mark_shown) shell_invalidate(state);
}

void focus_on(WindowState& state, Component* control) {
  // For the same control nothing happens, so a repeated press does not announce it twice.
  if (control == state.focused_control) return;
  move_focus_mark(state, control);
  if (control) shell_control_event(state, ControlEvent::focus, control);
}

void announce_focus(WindowState& state) {
  if (state.focused_control) shell_control_event(state, ControlEvent::focus, state.focused_control);
}

void move_focus(WindowState& state, int direction) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(state, order, max_controls);
  if (count == 0) return;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (order[i] == state.focused_control) at = i;
  }
  if (at < 0) {
    at = direction > 0 ? 0 : count - 1;
  } else {
    // Adding count keeps the sum non-negative. With 11 controls, going -1 from 0 gives (0-1+11)%11
    // = 10, and going +1 from 10 gives 0.
    at = (at + direction + count) % count;
  }
  focus_on(state, order[at]);
}

void show_focus_mark(WindowState& state) {
  if (state.focus_mark_shown) return;
  state.focus_mark_shown = true;
  if (state.focused_control) shell_invalidate(state);
}

void hide_focus_mark(WindowState& state) {
  if (!state.focus_mark_shown) return;
  state.focus_mark_shown = false;
  if (state.focused_control) shell_invalidate(state);
}

void draw_focus_mark(WindowState& state, LICE_IBitmap* target) {
  Component* c = state.focused_control;
  if (!state.focus_mark_shown || !c || !target || !target->pixels()) return;
  // The controls draw from (x, y) over width x height; the frame goes round that.
  const int left = c->x - 1, top = c->y - 1, right = c->x + c->width, bottom = c->y + c->height;
  for (int x = left; x <= right; ++x) {
    put_dot(target, x, top);
    put_dot(target, x, bottom);
  }
  // The top and bottom rows already hold the corners.
  for (int y = top + 1; y < bottom; ++y) {
    put_dot(target, left, y);
    put_dot(target, right, y);
  }
}
