// Load, init, feed, quit and unload, over and over, with the object census in
// the plug-in's imports: every figure of the table below must end where it stood
// after the warm-up. A new figure is one more row.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

// In use in the process heaps, where malloc and new take from.
long long heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
  long long total = 0;
  for (DWORD h = 0; h < count; ++h) {
    // The census's own books are the validator's, not the plug-in's.
    if (heaps[h] == census_heap() || !HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
}

// Every region of the address space that is reserved or committed, whoever
// holds it: a thread that never ends, a leaked bitmap or mapping shows here even
// where the system reports no private bytes.
long long address_space_held() {
  long long total = 0;
  const char* address = nullptr;
  MEMORY_BASIC_INFORMATION region;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State != MEM_FREE) total += static_cast<long long>(region.RegionSize);
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

long long working_set() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  return static_cast<long long>(memory.WorkingSetSize);
}

// What the plug-in holds of every kind the census counts (windows, DCs, bitmaps,
// kernel handles, heap blocks, ...), on every system: the census wraps its imports.
long long plugin_objects() {
  const CensusCounts census = take_census();
  long long held = 0;
  for (const KindTally& kind : census.kinds) held += kind.live;
  return held;
}

// The system's own counters, where it keeps them (Wine does not).
long long gdi_objects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
long long user_objects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

std::string memory_owners() {
  char emulator[128] = {};
  GetEnvironmentVariableA("TESMAR_EMULATOR", emulator, sizeof emulator);
  return *emulator ? std::string("Wine's and the emulator's (") + emulator + ")" : "Wine's";
}

// A system count of zero before and after is one the system does not keep: not shown.
enum class Shown { byte_change, megabytes, count, system_count };
// Most figures are read while the windows are up; what the plug-in holds is read
// once it is unloaded, when its window thread can be in no paint or drag.
enum class Moment { running, unloaded };

struct CycleFigure {
  const char* name;
  long long (*read)();
  bool judged;          // growth beyond the allowance fails the check; else shown for information
  long long allowance;  // growth that a clean cycle may still show
  Shown shown;
  Moment moment;
};

// Every block the plug-in or the system allocates for it comes from the process
// heaps, and a clean cycle gives all of them back. The address space held must
// not grow by more than one allocation unit (64 KB): a minimal plug-in with a
// window on a thread of its own holds exactly as much after 200 cycles as after
// the warm-up. The working set also counts Wine's own memory (and an emulator's
// translated code, where one runs the program), so it is shown for information.
const CycleFigure figures[] = {
    {"heap in use", heap_bytes_in_use, true, 0, Shown::byte_change, Moment::running},
    {"address space held", address_space_held, true, 64 * 1024, Shown::megabytes, Moment::running},
    {"working set", working_set, false, 0, Shown::megabytes, Moment::running},
    {"objects held by the plug-in", plugin_objects, true, 0, Shown::count, Moment::unloaded},
    {"GDI objects", gdi_objects, true, 0, Shown::system_count, Moment::running},
    {"USER objects", user_objects, true, 0, Shown::system_count, Moment::running},
};
constexpr int figure_count = sizeof figures / sizeof figures[0];

std::string describe(const CycleFigure& f, long long before, long long after) {
  char text[240];
  const long long grown = after - before;
  switch (f.shown) {
    case Shown::byte_change:
      std::snprintf(text, sizeof text, "%s %+lld bytes", f.name, grown);
      break;
    case Shown::megabytes:
      std::snprintf(
          text, sizeof text, "%s %.1f MB -> %.1f MB (%+lld%s)", f.name, before / 1048576.0, after / 1048576.0,
          grown,
          f.judged ? "" : (", for information: it includes " + memory_owners() + " own memory").c_str());
      break;
    case Shown::system_count:
      if (before == 0 && after == 0) return std::string();
      [[fallthrough]];
    case Shown::count:
      std::snprintf(text, sizeof text, "%s %lld -> %lld", f.name, before, after);
      break;
  }
  return text;
}

}  // namespace

CheckResult check_load_cycles(ValidateContext& ctx) {
  const int cycles = ctx.size;
  const std::string dll = ctx.copy_plugin(ctx.folder("cycles"), "dsp_tesmar.dll");
  const std::vector<short> in = test_signal(4 * player_block_frames, 7);
  const int warm_up = std::max(3, cycles / 10);
  long long before[figure_count] = {}, after[figure_count] = {};
  std::string problem;
  bool unloaded = true;
  reset_census();
  for (int i = 0; i < cycles; ++i) {
    ctx.report.step("cycle " + std::to_string(i + 1));
    PluginInstance plugin;
    std::vector<short> out;
    if (!plugin.load(dll, problem, Census::counted)) return failed(problem);
    plugin.start();
    plugin.pump();
    if (!plugin.feed(
            in, out, [] { return player_block_frames; }, problem))
      return failed(problem);
    // Each figure is read at its moment, the same in every cycle.
    const auto read = [&](Moment moment) {
      for (int f = 0; f < figure_count; ++f) {
        if (figures[f].moment != moment) continue;
        if (i == warm_up) before[f] = figures[f].read();
        if (i == cycles - 1) after[f] = figures[f].read();
      }
    };
    read(Moment::running);
    plugin.pump();
    // The window thread's own reference goes a moment after quit has been answered.
    unloaded = judge_unloaded(plugin, dll).empty() && unloaded;
    read(Moment::unloaded);
  }
  bool pass = unloaded;
  std::string text =
      std::to_string(cycles) + " cycles; over the last " + std::to_string(cycles - 1 - warm_up) + ":";
  for (int f = 0; f < figure_count; ++f) {
    if (figures[f].judged && after[f] - before[f] > figures[f].allowance) pass = false;
    const std::string shown = describe(figures[f], before[f], after[f]);
    if (!shown.empty()) text += (f ? "; " : " ") + shown;
  }
  if (!unloaded) text += "; the DLL stayed loaded after FreeLibrary";
  return {pass, text};
}
