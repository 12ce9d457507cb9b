#include "host/module_lifecycle.h"

#include "host/module_handles.h"

int __cdecl init_module(DspModule* module) {
  module_instance = module->instance;
  return 0;
}

void __cdecl configure_module(DspModule*) {}

void __cdecl quit_module(DspModule*) {}
