// Counts, per kind, the window-system objects and heap blocks the plug-in
// acquires and releases, through wrappers put into its import table before
// init. Where the system's own counters read zero (GetGuiResources under some
// systems), this still sees every object; it sees the plug-in's alone.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// What the census counts. Which functions acquire and release each kind is the
// table of counted functions in object_census.cpp.
enum ObjectKind {
  kind_memory_dc,
  kind_window_dc,
  kind_bitmap,
  kind_font,
  kind_brush,
  kind_pen,
  kind_region,
  kind_selection,  // a plug-in object selected into a DC until the DC's own is put back
  kind_window,
  kind_capture,
  kind_timer,
  kind_library,     // a system library the plug-in loads while it runs
  kind_com_object,  // an object a system library makes for the plug-in
  kind_heap_block,
  kind_kernel_handle,  // events, threads
  kind_count
};

struct KindTally {
  long long created = 0;
  long long released = 0;
  long long live = 0;     // held now
  bool imported = false;  // the plug-in imports a function of this kind at all
};

struct CensusCounts {
  KindTally kinds[kind_count];
  long long heap_bytes_live = 0;
  void* heap_live_site = nullptr;  // where one of the blocks still held was allocated
  // BitBlt from one of the plug-in's memory DCs while none of its bitmaps was
  // selected there: a surface without pixels copied to the screen.
  long long copies_without_pixels = 0;
  // Kernel handles the plug-in closed, or waited on, that it did not hold: one
  // closed twice, or a stale value that may by now name the host's own object.
  long long foreign_closes = 0;
  long long foreign_waits = 0;
};

const char* kind_name(int kind);

// Puts the counting wrappers into the plug-in's import table; returns the slots
// rewritten. Call between LoadLibrary and init. A counted function of a library
// the plug-in loads itself is counted through GetProcAddress, which hands the
// plug-in the wrapper in place of the function.
int install_census(HMODULE plugin);
// Forgets every count and every object held.
void reset_census();
// Counts so far, and what is held at this moment. Capture counts as held while
// one of the plug-in's live windows has it.
CensusCounts take_census();
// Runs observer once, on whichever thread the plug-in next calls function (one
// of the counted ones) from, just before that call: what a host's message
// arriving at that moment would do.
void observe_next_call(const char* function, std::function<void()> observer);

// Whether each of the plug-in's windows that still exists is visible.
int plugin_windows_visible();

// The heap the census keeps its books in, apart from the process heap: a figure
// of the heap in use can leave it out, and with it every entry for an object the
// plug-in holds at that moment.
HANDLE census_heap();

// "memory DCs 24/24, bitmaps 24/24, ..., heap blocks 812/812 (0 bytes live)":
// created/released of each imported kind, with any that is still live.
std::string census_text(const CensusCounts& census);
// True when nothing of any kind is held.
bool census_clean(const CensusCounts& census);
