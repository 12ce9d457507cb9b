#include "tools/dsp_host/validate_checks.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/dsp_host/validate_support.h"

namespace {

struct ResourceCounts {
  DWORD gdi, user;
  unsigned long long private_bytes;
  unsigned long long heap_bytes;  // in use in the process heaps, where malloc and new take from
};

unsigned long long heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
  unsigned long long total = 0;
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

ResourceCounts resource_counts() {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof memory);
  unsigned long long private_bytes = memory.PrivateUsage;
  if (private_bytes == 0) {
    // Where private bytes are not reported, the address space in use stands in.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    private_bytes = status.ullTotalVirtual - status.ullAvailVirtual;
  }
  return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
          GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), private_bytes, heap_bytes_in_use()};
}

}  // namespace

void check_load_cycles(const std::string& source, int cycles) {
  const std::string dll = copy_plugin(source, make_folder("cycles"), "dsp_tesmar.dll");
  const std::vector<short> in = test_signal(4 * 576, 7);
  const int warm_up = std::max(3, cycles / 10);
  ResourceCounts before{}, after{};
  std::string problem;
  bool ok = true, unloaded = true;
  for (int i = 0; i < cycles && ok; ++i) {
    LoadedPlugin plugin;
    std::vector<short> out;
    ok = open_plugin(dll, plugin, problem) && run_blocks(
                                                  plugin, in, out, [] { return 576; }, problem);
    // Counted while the windows are up, the same moment of every cycle.
    if (i == warm_up) before = resource_counts();
    if (i == cycles - 1) after = resource_counts();
    close_plugin(plugin);
    unloaded = unloaded && !GetModuleHandleA(dll.c_str());
  }
  if (!ok) {
    report_check(false, "load cycles", problem);
    return;
  }
  // The verdict rests on the heap census: every block the plug-in or the system
  // allocates for it comes from the process heaps, and a clean cycle gives all of
  // them back. Private bytes also count Wine's own memory (and an emulator's, where
  // one runs the program), so they are shown for information only.
  const int counted = cycles - 1 - warm_up;
  const long long grown =
      static_cast<long long>(after.private_bytes) - static_cast<long long>(before.private_bytes);
  const long long heap_grown =
      static_cast<long long>(after.heap_bytes) - static_cast<long long>(before.heap_bytes);
  const bool pass = unloaded && after.gdi <= before.gdi && after.user <= before.user && heap_grown <= 0;
  char emulator[128] = {};
  GetEnvironmentVariableA("TESMAR_EMULATOR", emulator, sizeof emulator);
  const std::string whose =
      *emulator ? std::string("Wine's and the emulator's (") + emulator + ")" : "Wine's";
  char figure[480];
  std::snprintf(
      figure, sizeof figure,
      "%d cycles; over the last %d: heap in use %+lld bytes; private bytes %.1f MB -> %.1f MB (%+lld, "
      "for information: they include %s own memory); ",
      cycles, counted, heap_grown, before.private_bytes / 1048576.0, after.private_bytes / 1048576.0, grown,
      whose.c_str());
  std::string text = figure;
  if (before.gdi == 0 && before.user == 0) {
    text += "GDI and USER objects not counted by this system";
  } else {
    std::snprintf(figure, sizeof figure, "GDI objects %lu -> %lu, USER objects %lu -> %lu", before.gdi,
                  after.gdi, before.user, after.user);
    text += figure;
  }
  if (!unloaded) text += "; the DLL stayed loaded after FreeLibrary";
  report_check(pass, "load cycles", text);
}
