// The validator's one wait for a condition that raises no event this process
// can wait on: a window shown by another thread, a value reaching a file, a
// DLL unmapped, objects given back by a thread that is ending.
#pragma once
#include <windows.h>

#include <functional>

// True as soon as holds() is; false once bound_ms have passed without it.
bool wait_until(const std::function<bool()>& holds, DWORD bound_ms);
