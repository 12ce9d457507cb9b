// Host behaviours whose lifecycle calls overlap, from several threads at once
// or re-entered through a message the host is sent while it waits in the
// plug-in, and hosts whose windows cannot be had. Rows of host_behaviours.cpp.
#pragma once
#include "tools/dsp_host/checks/check_context.h"

CheckResult two_inits_at_once(ValidateContext& ctx);
CheckResult two_quits_at_once(ValidateContext& ctx);
CheckResult quit_racing_init(ValidateContext& ctx);
CheckResult init_during_quits_wait(ValidateContext& ctx);
CheckResult quit_during_inits_wait(ValidateContext& ctx);
CheckResult parent_gone_or_no_windows(ValidateContext& ctx);
