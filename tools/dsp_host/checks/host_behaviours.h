// The ways hosts of the plug-in interface call the module besides the player's
// own (everything on its pumping main thread): other threads, other orders.
// Each is one row of dsp_host validate and one entry of this table.
#pragma once
#include "tools/dsp_host/checks/behaviour_row.h"

constexpr int host_behaviour_count = 25;
extern const HostBehaviour host_behaviours[host_behaviour_count];
