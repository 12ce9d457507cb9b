// Load, init, feed, quit and unload, over and over: every figure of the table
// below must end where it stood after the warm-up. A new figure is one more row.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/dsp_host/plugin_instance.h"
#include "tools/dsp_host/test_signal.h"
#include "tools/dsp_host/validate_checks.h"

namespace {

// In use in the process heaps, where malloc and new take from.
long long heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
  long long total = 0;
  for (DWORD h = 0; h < count; ++h) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
}

long long private_bytes() {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof memory);
  if (memory.PrivateUsage) return static_cast<long long>(memory.PrivateUsage);
  // Where private bytes are not reported, the address space in use stands in.
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  return static_cast<long long>(status.ullTotalVirtual - status.ullAvailVirtual);
}

long long gdi_objects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
long long user_objects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

std::string memory_owners() {
  char emulator[128] = {};
  GetEnvironmentVariableA("TESMAR_EMULATOR", emulator, sizeof emulator);
  return *emulator ? std::string("Wine's and the emulator's (") + emulator + ")" : "Wine's";
}

enum class Shown { byte_change, megabytes, count };

struct CycleFigure {
  const char* name;
  long long (*read)();
  bool judged;  // growth fails the check; otherwise it is shown for information
  Shown shown;
};

// The verdict rests on the heap census: every block the plug-in or the system
// allocates for it comes from the process heaps, and a clean cycle gives all of
// them back. Private bytes also count Wine's own memory (and an emulator's, where
// one runs the program), so they are shown for information only.
const CycleFigure figures[] = {
    {"heap in use", heap_bytes_in_use, true, Shown::byte_change},
    {"private bytes", private_bytes, false, Shown::megabytes},
    {"GDI objects", gdi_objects, true, Shown::count},
    {"USER objects", user_objects, true, Shown::count},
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
          f.judged ? "" : (", for information: they include " + memory_owners() + " own memory").c_str());
      break;
    case Shown::count:
      if (before == 0 && after == 0) return std::string(f.name) + " not counted by this system";
      std::snprintf(text, sizeof text, "%s %lld -> %lld", f.name, before, after);
      break;
  }
  return text;
}

}  // namespace

CheckResult check_load_cycles(ValidateContext& ctx) {
  const int cycles = ctx.size;
  const std::string dll = ctx.copy_plugin(ctx.folder("cycles"), "dsp_tesmar.dll");
  const std::vector<short> in = test_signal(4 * 576, 7);
  const int warm_up = std::max(3, cycles / 10);
  long long before[figure_count] = {}, after[figure_count] = {};
  std::string problem;
  bool unloaded = true;
  for (int i = 0; i < cycles; ++i) {
    ctx.report.step("cycle " + std::to_string(i + 1));
    PluginInstance plugin;
    std::vector<short> out;
    if (!plugin.load(dll, problem)) return failed(problem);
    plugin.start();
    plugin.pump();
    if (!plugin.feed(
            in, out, [] { return 576; }, problem))
      return failed(problem);
    // Read while the windows are up, the same moment of every cycle.
    for (int f = 0; f < figure_count; ++f) {
      if (i == warm_up) before[f] = figures[f].read();
      if (i == cycles - 1) after[f] = figures[f].read();
    }
    plugin.pump();
    plugin.unload();
    unloaded = unloaded && !GetModuleHandleA(dll.c_str());
  }
  bool pass = unloaded;
  std::string text =
      std::to_string(cycles) + " cycles; over the last " + std::to_string(cycles - 1 - warm_up) + ":";
  for (int f = 0; f < figure_count; ++f) {
    if (figures[f].judged && after[f] > before[f]) pass = false;
    text += (f ? "; " : " ") + describe(figures[f], before[f], after[f]);
  }
  if (!unloaded) text += "; the DLL stayed loaded after FreeLibrary";
  return {pass, text};
}
