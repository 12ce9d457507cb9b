/*
 * Holds owned Component pointers in a malloc'd array that grows by a fixed step. add, get and
 * clear take an optional lock. add stores at the end and get reads by index. clear deletes every
 * control and starts again with a fresh array. The destructor clears, then frees that fresh array
 * and ends the lock.
 */
#include "ui/control_list.h"

#include <climits>
#include <cstdlib>

namespace {
Component** allocate_slots(long long slots) {
  // A size of zero or less, or one above INT_MAX, gives none, and the caller then keeps capacity
  // at 0.
  if (slots <= 0 || slots > INT_MAX) return nullptr;
  return static_cast<Component**>(std::malloc(static_cast<size_t>(slots) * sizeof(Component*)));
}
}  // namespace

#ifdef _WIN32
namespace {
void make_lock(CRITICAL_SECTION& lock) { InitializeCriticalSection(&lock); }
void take(CRITICAL_SECTION& lock) { EnterCriticalSection(&lock); }
void give(CRITICAL_SECTION& lock) { LeaveCriticalSection(&lock); }
void end_lock(CRITICAL_SECTION& lock) { DeleteCriticalSection(&lock); }
}  // namespace
#else
namespace {
void make_lock(pthread_mutex_t& lock) { pthread_mutex_init(&lock, nullptr); }
void take(pthread_mutex_t& lock) { pthread_mutex_lock(&lock); }
void give(pthread_mutex_t& lock) { pthread_mutex_unlock(&lock); }
void end_lock(pthread_mutex_t& lock) { pthread_mutex_destroy(&lock); }
}  // namespace
#endif

ControlList::ControlList(int grow_by, bool use_lock) : grow_by_(grow_by), use_lock_(use_lock) {
  if (use_lock_) make_lock(lock_);
  items_ = allocate_slots(grow_by_);
  if (items_) capacity_ = grow_by_;
}

ControlList::~ControlList() {
  clear();
  std::free(items_);
  if (use_lock_) end_lock(lock_);
}

void ControlList::enter() {
  if (use_lock_) take(lock_);
}

void ControlList::leave() {
  if (use_lock_) give(lock_);
}

bool ControlList::add(Component* control) {
  enter();
  if (capacity_ < count_ + 1) {
    // Linear growth; a size that does not fit an int counts as a failed allocation.
    const long long new_capacity = static_cast<long long>(capacity_) + grow_by_;
    void* grown = nullptr;
    // A step of zero or less leaves new_capacity at or below count_, so the add fails. If items_
    // is null, realloc allocates afresh. Example: capacity 8, grow_by 8, count 8 grows to 16.
    if (new_capacity > count_ && new_capacity <= INT_MAX)
      grown = std::realloc(items_, static_cast<size_t>(new_capacity) * sizeof(Component*));
    // realloc leaves the old array in place when it fails, so items_ and count_ are untouched.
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
