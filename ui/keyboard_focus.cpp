#include "ui/keyboard_focus.h"

#include <windows.h>

#include <cstdint>

#include "surfaces/lice_bitmap.h"
#include "ui/control_events.h"

Component* focused_control = nullptr;
bool focus_mark_shown = false;

namespace {
// The skin's light text colour, opaque, as the surfaces store it.
constexpr uint32_t mark_colour = 0xFFD6DBE1u;

void put_dot(LICE_IBitmap* target, int x, int y) {
  // Every other pixel, counted across the surface, as the system's own dotted frames.
  if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= target->width() || y >= target->height()) return;
  const int row = target->is_bottom_up() ? target->height() - 1 - y : y;
  target->pixels()[row * target->row_stride() + x] = mark_colour;
}
}  // namespace

void move_focus_mark(Component* control) {
  if (control == focused_control) return;
  focused_control = control;
  if (focus_mark_shown) invalidate_main_window();
}

void focus_on(Component* control) {
  if (control == focused_control) return;
  move_focus_mark(control);
  if (control) notify_control_event(EVENT_OBJECT_FOCUS, control);
}

void announce_focus() {
  if (focused_control) notify_control_event(EVENT_OBJECT_FOCUS, focused_control);
}

void move_focus(int direction) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(order, max_controls);
  if (count == 0) return;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (order[i] == focused_control) at = i;
  }
  if (at < 0) {
    at = direction > 0 ? 0 : count - 1;
  } else {
    at = (at + direction + count) % count;
  }
  focus_on(order[at]);
}

void show_focus_mark() {
  if (focus_mark_shown) return;
  focus_mark_shown = true;
  if (focused_control) invalidate_main_window();
}

void hide_focus_mark() {
  if (!focus_mark_shown) return;
  focus_mark_shown = false;
  if (focused_control) invalidate_main_window();
}

void draw_focus_mark(LICE_IBitmap* target) {
  Component* c = focused_control;
  if (!focus_mark_shown || !c || !target || !target->pixels()) return;
  // The controls draw from (x, y) over width x height; the frame goes round that.
  const int left = c->x - 1, top = c->y - 1, right = c->x + c->width, bottom = c->y + c->height;
  for (int x = left; x <= right; ++x) {
    put_dot(target, x, top);
    put_dot(target, x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    put_dot(target, left, y);
    put_dot(target, right, y);
  }
}

void forget_focus() {
  focused_control = nullptr;
  focus_mark_shown = false;
}
