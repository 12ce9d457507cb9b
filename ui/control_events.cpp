/*
 * Maps the window's controls to screen-reader child numbers, and raises reader events with those
 * numbers. Each lookup rebuilds the reading order from the control list, so the numbers follow the
 * controls' current positions.
 */
#include "ui/control_events.h"

#include "ui/control_list.h"
#include "ui/main_window.h"

int controls_in_reading_order(Component** out, int capacity) {
  int count = 0;
  for (int i = 0; control_list && i < control_list->count() && count < capacity; ++i) {
    Component* control = control_list->get(i);
    if (!control) continue;
    // Insertion into place: eleven controls, read top to bottom, left to right.
    int at = count++;
    // The comparisons are strict, so two controls at the same point keep their list order.
    while (at > 0 &&
           (out[at - 1]->y > control->y || (out[at - 1]->y == control->y && out[at - 1]->x > control->x))) {
      out[at] = out[at - 1];
      --at;
    }
    out[at] = control;
  }
  return count;
}

LONG child_id_of(Component* control) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(order, max_controls);
  for (int i = 0; i < count; ++i) {
    if (order[i] == control) return i + 1;
  }
  return 0;
}

Component* control_of_child(LONG child_id) {
  Component* order[max_controls];
  const int count = controls_in_reading_order(order, max_controls);
  // Child 1 is order[0]; 0, negative numbers and numbers past count give none.
  return child_id >= 1 && child_id <= count ? order[child_id - 1] : nullptr;
}

void notify_control_event(DWORD event, Component* control) {
  const LONG child = child_id_of(control);
  // No event is raised for a control that is not in the list, or while main_window is unset.
  if (child && main_window) NotifyWinEvent(event, main_window, OBJID_CLIENT, child);
}
