// The growable list that owns the main window's controls. List order is
// painting order and hit-search order.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "ui/component.h"

class ControlList {
 public:
  // grow_by slots at first, and grow_by more each time the list is full.
  explicit ControlList(int grow_by, bool use_lock = false);
  ~ControlList();
  ControlList(const ControlList&) = delete;
  ControlList& operator=(const ControlList&) = delete;

  // Stores control, taking ownership. False when the array cannot grow; the
  // list is then exactly as it was and the caller keeps the control.
  bool add(Component* control);
  // The control at index, or none outside 0..count-1.
  Component* get(int index);
  // Deletes every control and starts again with grow_by empty slots.
  void clear();

  int count() const { return count_; }
  int capacity() const { return capacity_; }

 private:
  void enter();
  void leave();

  int count_ = 0;
  int capacity_ = 0;
  int grow_by_;
  Component** items_ = nullptr;
#ifdef _WIN32
  CRITICAL_SECTION lock_;
#else
  pthread_mutex_t lock_;
#endif
  bool use_lock_;
};
