// The two records the player reads from the plug-in, laid out as its DSP
// interface (header version 0x20) expects: every field 32 bits, cdecl calls.
#pragma once
#include <windows.h>

struct DspModule {
  const char* description;
  HWND parent_window;
  HINSTANCE instance;
  void(__cdecl* configure)(DspModule* module);
  int(__cdecl* init)(DspModule* module);
  int(__cdecl* modify_samples)(DspModule* module, short* samples, int frame_count,
                               int bits_per_sample, int channel_count, int sample_rate);
  void(__cdecl* quit)(DspModule* module);
  void* user_data;
};

struct DspHeader {
  int version;
  const char* description;
  DspModule*(__cdecl* module_at)(int index);
  int(__cdecl* key)(int value);
};

// Every field is one pointer wide: 32 bits in the player's 32-bit process.
static_assert(sizeof(DspHeader) == 4 * sizeof(void*), "the player reads a 16-byte header");
static_assert(sizeof(DspModule) == 8 * sizeof(void*), "the player reads a 32-byte module");
#ifndef _WIN64
static_assert(sizeof(DspHeader) == 16 && sizeof(DspModule) == 32, "32-bit record layout");
#endif

extern "C" DspHeader* __cdecl winampDSPGetHeader2();
DspModule* __cdecl module_at(int index);
int __cdecl header_key(int value);
