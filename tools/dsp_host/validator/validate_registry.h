// Every line dsp_host validate reports, in the order they run: one row each.
#pragma once
#include <string>
#include <vector>

#include "tools/dsp_host/checks/check_context.h"

struct CheckRow {
  std::string name;
  std::string proves;
  // The size handed to the check (cycles, seconds, ...) in a quick and in a full
  // run; 0 for a check with one form.
  int quick_form = 0, full_form = 0;
  CheckResult (*run)(ValidateContext& ctx) = nullptr;
  int variant = 0;  // which case of a family of rows
  // Runs in a process of its own: a failure there may leave windows whose code is
  // gone, or threads that hang, which must not take the other checks with them.
  bool own_process = false;
  // How long such a process may run before it is ended: its own watchdog ends
  // it after a minute without progress, so this only bounds a process that
  // cannot end itself.
  unsigned own_process_limit_s = 180;
};

const std::vector<CheckRow>& validate_registry();
