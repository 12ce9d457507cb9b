#include "tools/dsp_host/check_tools/condition_wait.h"

bool wait_until(const std::function<bool()>& holds, DWORD bound_ms) {
  const DWORD start = GetTickCount();
  while (!holds()) {
    if (GetTickCount() - start > bound_ms) return false;
    // The condition is looked at again after a tick: long enough to leave the
    // processor to the threads that make it true, short against any bound.
    Sleep(10);
  }
  return true;
}
