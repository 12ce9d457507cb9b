/*
 * Gives the player its header through the one exported function; the header's module_at returns
 * the single module for index 0 and null otherwise, and header_key maps a value through wrapping
 * unsigned arithmetic.
 */
#include "host/dsp_records.h"
#include "host/module_lifecycle.h"
#include "dsp/sample_processor.h"
#include "version.h"

namespace {
DspModule the_module = {
    TESMAR_MODULE_NAME, nullptr, nullptr, configure_module, init_module,
    modify_samples,    quit_module, nullptr,
};

DspHeader the_header = {0x20, "Tesmar DSP for Winamp ", module_at, header_key};
}  // namespace

extern "C" DspHeader* __cdecl winampDSPGetHeader2() { return &the_header; }

DspModule* __cdecl module_at(int index) { return index == 0 ? &the_module : nullptr; }

int __cdecl header_key(int value) {
  // Wrapping 32-bit arithmetic, done unsigned so overflow is defined.
  const unsigned v = static_cast<unsigned>(value);
  unsigned t = 13293u - v * 1043968403u;
  t &= 0x7FFFFFFFu;
  // For example, value 0 gives t = 13293 and returns 13293 ^ 0 = 13293.
  return static_cast<int>(t ^ v);
}
