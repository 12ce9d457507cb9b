#include "ui/control_list.h"

#include <climits>
#include <cstdlib>

namespace {
Component** allocate_slots(long long slots) {
  if (slots <= 0 || slots > INT_MAX) return nullptr;
  return static_cast<Component**>(std::malloc(static_cast<size_t>(slots) * sizeof(Component*)));
}
}  // namespace

ControlList::ControlList(int grow_by, bool use_lock) : grow_by_(grow_by), use_lock_(use_lock) {
  if (use_lock_) InitializeCriticalSection(&lock_);
  items_ = allocate_slots(grow_by_);
  if (items_) capacity_ = grow_by_;
}

ControlList::~ControlList() {
  clear();
  std::free(items_);
  if (use_lock_) DeleteCriticalSection(&lock_);
}

void ControlList::enter() {
  if (use_lock_) EnterCriticalSection(&lock_);
}

void ControlList::leave() {
  if (use_lock_) LeaveCriticalSection(&lock_);
}

bool ControlList::add(Component* control) {
  enter();
  if (capacity_ < count_ + 1) {
    // Linear growth; a size that does not fit an int counts as a failed allocation.
    const long long new_capacity = static_cast<long long>(capacity_) + grow_by_;
    void* grown = nullptr;
    if (new_capacity > count_ && new_capacity <= INT_MAX)
      grown = std::realloc(items_, static_cast<size_t>(new_capacity) * sizeof(Component*));
    if (!grown) {
      leave();
      return false;
    }
    items_ = static_cast<Component**>(grown);
    capacity_ = static_cast<int>(new_capacity);
  }
  items_[count_++] = control;
  leave();
  return true;
}

Component* ControlList::get(int index) {
  enter();
  Component* control = index >= 0 && index < count_ ? items_[index] : nullptr;
  leave();
  return control;
}

void ControlList::clear() {
  enter();
  for (int i = 0; i < count_; ++i) delete items_[i];
  std::free(items_);
  count_ = 0;
  // Without a fresh array the list stays empty with no slots; add grows it again.
  items_ = allocate_slots(grow_by_);
  capacity_ = items_ ? grow_by_ : 0;
  leave();
}
