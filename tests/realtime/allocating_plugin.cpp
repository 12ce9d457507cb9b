// A plug-in that breaks the real-time rules on purpose: its run allocates a
// scratch buffer. The realtime host must stop on it, which shows the check
// can fail. It has the real plug-ins' twelve ports, as LV2 and as LADSPA.
#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <cstdlib>

namespace {
float* ports[12];
void* volatile last_scratch;  // kept where the compiler cannot drop the allocation

void* instantiate() { return std::malloc(1); }
void connect(unsigned long port, float* data) {
  if (port < 12) ports[port] = data;
}
void run_allocating(unsigned long frames) {
  float* scratch = static_cast<float*>(std::malloc(sizeof(float) * (frames + 1)));
  last_scratch = scratch;
  for (unsigned long i = 0; i < frames; ++i) ports[2][i] = ports[3][i] = ports[0][i];
  std::free(scratch);
}

const LV2_Descriptor lv2 = {
    "urn:tesmar:test:allocating",
    [](const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) -> LV2_Handle { return instantiate(); },
    [](LV2_Handle, uint32_t port, void* data) { connect(port, static_cast<float*>(data)); },
    nullptr,
    [](LV2_Handle, uint32_t frames) { run_allocating(frames); },
    nullptr,
    [](LV2_Handle h) { std::free(h); },
    [](const char*) -> const void* { return nullptr; },
};

const LADSPA_Descriptor ladspa = [] {
  LADSPA_Descriptor d{};
  d.UniqueID = 1;
  d.Label = "allocating";
  d.Name = "Allocating";
  d.PortCount = 12;
  d.instantiate = [](const LADSPA_Descriptor*, unsigned long) -> LADSPA_Handle { return instantiate(); };
  d.connect_port = [](LADSPA_Handle, unsigned long port, LADSPA_Data* data) { connect(port, data); };
  d.run = [](LADSPA_Handle, unsigned long frames) { run_allocating(frames); };
  d.cleanup = [](LADSPA_Handle h) { std::free(h); };
  return d;
}();
}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &lv2 : nullptr;
}
extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
  return index == 0 ? &ladspa : nullptr;
}
