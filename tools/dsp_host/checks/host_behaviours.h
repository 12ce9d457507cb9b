// The ways hosts of the plug-in interface call the module besides the player's
// own (everything on its pumping main thread): other threads, other orders.
// Each is one row of dsp_host validate.
#pragma once

struct HostBehaviour {
  const char* title;   // what the host does, in short
  const char* proves;  // what the plug-in must do then
};

constexpr int host_behaviour_count = 18;
extern const HostBehaviour host_behaviours[host_behaviour_count];
