// dsp_host validate: the plug-in through the validation battery, one PASS or
// FAIL line per row of the registry, each row that may crash or hang in a
// process of its own.
#pragma once
#include "tools/dsp_host/player/host_commands.h"

int run_validate(const HostOptions& options);
