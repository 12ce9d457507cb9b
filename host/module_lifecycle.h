// The player's three lifecycle calls on the module.
#pragma once
#include "host/dsp_records.h"

int __cdecl init_module(DspModule* module);
void __cdecl configure_module(DspModule* module);
void __cdecl quit_module(DspModule* module);
