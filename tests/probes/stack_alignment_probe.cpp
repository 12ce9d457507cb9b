// A plug-in whose init stores to a 16-byte aligned local with an instruction that
// demands that alignment. Built with the compiler's stack realignment it runs
// anywhere; built without it (and told the stack arrives aligned) it faults when
// entered on a stack aligned to 4 bytes only, as the player's calls may be.
#include <emmintrin.h>

#include "host/dsp_records.h"

namespace {

int __cdecl probe_init(DspModule*) {
  alignas(16) float lanes[4];
  asm volatile("movaps %1, %0" : "=m"(lanes) : "x"(_mm_set1_ps(1.0f)));
  return lanes[0] == 1.0f ? 0 : 1;
}
void __cdecl probe_configure(DspModule*) {}
void __cdecl probe_quit(DspModule*) {}
int __cdecl probe_modify(DspModule*, short*, int frames, int, int, int) { return frames; }

DspModule probe_module = {"stack alignment probe", nullptr, nullptr, probe_configure, probe_init,
                          probe_modify, probe_quit, nullptr};
DspModule* __cdecl probe_module_at(int index) { return index == 0 ? &probe_module : nullptr; }
int __cdecl probe_key(int) { return 0; }
DspHeader probe_header = {0x20, "stack alignment probe", probe_module_at, probe_key};

}  // namespace

extern "C" __declspec(dllexport) DspHeader* __cdecl winampDSPGetHeader2() { return &probe_header; }
