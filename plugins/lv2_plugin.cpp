// The processor as an LV2 plug-in (bundle tesmar.lv2; the ports are described
// in its tesmar.ttl, written by lv2_ttl.cpp from the same table).
#include <lv2/core/lv2.h>

#include <new>

#include "plugins/stereo_plugin.h"

namespace {
using stereo_plugin::Instance;

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
  return new (std::nothrow) Instance(rate);
}

void connect_port(LV2_Handle instance, uint32_t port, void* data) {
  static_cast<Instance*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance) { static_cast<Instance*>(instance)->activate(); }

void run(LV2_Handle instance, uint32_t frames) { static_cast<Instance*>(instance)->run(frames); }

void cleanup(LV2_Handle instance) { delete static_cast<Instance*>(instance); }

const void* extension_data(const char*) { return nullptr; }

const LV2_Descriptor descriptor = {
    stereo_plugin::lv2_uri, instantiate, connect_port, activate, run, nullptr, cleanup, extension_data,
};
}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
