// A plug-in that does nothing but keep one GDI object from every init: what a
// real leak of one object per load cycle looks like to dsp_host validate, whose
// load-cycle check must fail on it on every system, Wine included.
#include <windows.h>

#include "host/dsp_records.h"

namespace {

int __cdecl probe_init(DspModule*) {
  CreateSolidBrush(RGB(1, 2, 3));  // never deleted
  return 0;
}
void __cdecl probe_quit(DspModule*) {}
void __cdecl probe_configure(DspModule*) {}
int __cdecl probe_modify(DspModule*, short*, int frames, int, int, int) { return frames; }

DspModule probe_module = {"leaking probe", nullptr, nullptr, probe_configure, probe_init,
                          probe_modify, probe_quit, nullptr};
DspModule* __cdecl probe_module_at(int index) { return index == 0 ? &probe_module : nullptr; }
int __cdecl probe_key(int) { return 0; }
DspHeader probe_header = {0x20, "leaking probe", probe_module_at, probe_key};

}  // namespace

extern "C" __declspec(dllexport) DspHeader* __cdecl winampDSPGetHeader2() { return &probe_header; }
