/*
 * Sorts the window's controls into reading order by insertion on their top edge, then their left
 * edge, and numbers them from 1 by their place in that order. Both lookups rebuild the order on
 * every call, so a number always follows the controls' current positions.
 */
#include "ui/reading_order.h"

#include "ui/control_list.h"

int controls_in_reading_order(WindowState& state, Component** out, int capacity) {
  ControlList* list = state.control_list;
  int count = 0;
  // Stops at capacity: controls past it are left out and get no number.
  for (int i = 0; list && i < list->count() && count < capacity; ++i) {
    Component* control = list->get(i);
    if (!control) continue;
    // Insertion into place: eleven controls, read top to bottom, left to right.
    int at = count++;
    // Only a strictly later place shifts, so equal places keep list order; close at (185, 8) then
    // about at (7, 8) ends as about, close.
    while (at > 0 &&
           (out[at - 1]->y > control->y || (out[at - 1]->y == control->y && out[at - 1]->x > control->x))) {
      out[at] = out[at - 1];
      --at;
    }
    out[at] = control;
  }
  return count;
}

int child_id_of(WindowState& state, Component* control) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(state, order, max_controls);
  for (int i = 0; i < count; ++i) {
    // Numbers start at 1, leaving 0 for a control that is not found.
    if (order[i] == control) return i + 1;
  }
  return 0;
}

Component* control_of_child(WindowState& state, int child_id) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(state, order, max_controls);
  // Zero, negative or too-high numbers give null.
  return child_id >= 1 && child_id <= count ? order[child_id - 1] : nullptr;
}
