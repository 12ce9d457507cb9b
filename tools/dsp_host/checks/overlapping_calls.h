// Host behaviours whose lifecycle calls overlap, from several threads at once
// or re-entered through a message the host is sent while it waits in the
// plug-in, and hosts whose windows cannot be had. Rows of host_behaviours.cpp.
#pragma once
#include "tools/dsp_host/checks/behaviour_row.h"

bool two_inits_at_once(BehaviourRow& row);
bool two_quits_at_once(BehaviourRow& row);
bool quit_racing_init(BehaviourRow& row);
bool init_during_quits_wait(BehaviourRow& row);
bool quit_during_inits_wait(BehaviourRow& row);
bool parent_gone_or_no_windows(BehaviourRow& row);
