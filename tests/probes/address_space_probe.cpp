// Where memory goes over repeated cycles of a plug-in. Runs the plug-in in one host
// pattern and prints, per cycle, the growth of
//   - the working set: what Wine reports as memory in use (it has no private bytes,
//     and GlobalMemoryStatusEx's total minus available virtual is this same figure,
//     refreshed at most once a second);
//   - the address space the process holds, from a VirtualQuery walk by type;
//   - the process heaps: bytes in busy blocks and bytes committed to them;
//   - with --unix-maps, the Linux mappings whose resident size changed, read from
//     /proc through Wine's Z: drive, so memory outside the Windows address space
//     (Wine's own, an emulator's) shows up by name.
// Where the working set grows and the address space does not, the growth is not the
// plug-in's: under qemu-user it is the code the emulator translated from the freshly
// loaded DLL (an anonymous rwx mapping and the emulator's heap), kept until its
// translation buffer fills and is flushed.
//
// usage: address_space_probe PLUGIN.dll [reload|init-quit|load-only] [CYCLES] [--unix-maps]
//   reload     load, init, quit, unload every cycle (as dsp_host validate's load cycles)
//   init-quit  one load; init and quit every cycle
//   load-only  load and unload every cycle, never init
// The plug-in keeps its settings beside the DLL: run it from a scratch copy.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/dsp_records.h"

namespace {

struct Figures {
  long long working_set;
  long long committed_private, committed_mapped, committed_image, reserved;
  long long heap_busy, heap_committed;
};

Figures read_figures() {
  Figures f{};
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  f.working_set = memory.WorkingSetSize;

  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region);) {
    const long long size = region.RegionSize;
    if (region.State == MEM_RESERVE) f.reserved += size;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) f.committed_private += size;
    if (region.State == MEM_COMMIT && region.Type == MEM_MAPPED) f.committed_mapped += size;
    if (region.State == MEM_COMMIT && region.Type == MEM_IMAGE) f.committed_image += size;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;
    at = next;
  }

  HANDLE heaps[256];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
  for (DWORD h = 0; h < count; ++h) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) f.heap_busy += entry.cbData;
      if (entry.wFlags & PROCESS_HEAP_REGION) f.heap_committed += entry.Region.dwCommittedSize;
    }
    HeapUnlock(heaps[h]);
  }
  return f;
}

std::string read_whole(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text;
  char buffer[65536];
  DWORD got;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// The wine server opens files for us, so /proc/self would be the server. Our own Unix
// process (the emulator's, under one) is the one whose command line names this
// program and that maps Wine's ntdll.
std::string own_unix_process() {
  char me[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, me, MAX_PATH);
  const char* name = std::strrchr(me, '\\') ? std::strrchr(me, '\\') + 1 : me;
  std::string found;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if (entry.cFileName[0] < '1' || entry.cFileName[0] > '9') continue;
    const std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
    std::string command = read_whole(folder + "\\cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(name) == std::string::npos) continue;
    if (read_whole(folder + "\\maps").find("ntdll.so") != std::string::npos) found = folder;
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return found;
}

// Resident KB of each Linux mapping, keyed by its start address, permissions and name.
std::map<std::string, long long> unix_mappings(const std::string& process) {
  std::map<std::string, long long> resident;
  const std::string text = read_whole(process + "\\smaps");
  std::string current;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    char range[64], permissions[8], rest[512] = {};
    unsigned long long offset, inode;
    char device[16];
    if (std::sscanf(line.c_str(), "%63s %7s %llx %15s %llu %511[^\n]", range, permissions, &offset, device,
                    &inode, rest) >= 5 &&
        std::strchr(range, '-')) {
      // Keyed by the start only: a mapping that grows (the [heap]) keeps its key.
      *std::strchr(range, '-') = '\0';
      current = std::string(range) + " " + permissions + " " + (*rest ? rest : "(anonymous)");
    } else if (line.compare(0, 4, "Rss:") == 0 && !current.empty()) {
      resident[current] = std::atoll(line.c_str() + 4);
    }
  }
  return resident;
}

void print_unix_changes(const std::map<std::string, long long>& before,
                        const std::map<std::string, long long>& after) {
  std::vector<std::pair<long long, std::string>> changes;
  for (const auto& [key, kb] : after) {
    const auto old = before.find(key);
    const long long change = kb - (old == before.end() ? 0 : old->second);
    if (change) changes.push_back({change, key});
  }
  for (const auto& [key, kb] : before) {
    if (!after.count(key)) changes.push_back({-kb, key});
  }
  std::sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return std::llabs(a.first) > std::llabs(b.first); });
  std::printf("Linux mappings whose resident size changed (largest first):\n");
  for (size_t i = 0; i < changes.size() && i < 8; ++i) {
    std::printf("  %+8lld KB  %s\n", changes[i].first, changes[i].second.c_str());
  }
}

void deliver_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

struct Plugin {
  HMODULE library = nullptr;
  DspModule* module = nullptr;
};

bool load(const char* path, Plugin& plugin) {
  plugin.library = LoadLibraryA(path);
  using GetHeader = DspHeader*(__cdecl*)();
  auto get_header = plugin.library ? reinterpret_cast<GetHeader>(reinterpret_cast<void*>(
                                         GetProcAddress(plugin.library, "winampDSPGetHeader2")))
                                   : nullptr;
  DspHeader* header = get_header ? get_header() : nullptr;
  plugin.module = header ? header->module_at(0) : nullptr;
  return plugin.module != nullptr;
}

void init_and_quit(Plugin& plugin, HWND parent) {
  plugin.module->parent_window = parent;
  plugin.module->instance = plugin.library;
  plugin.module->init(plugin.module);
  deliver_messages();
  plugin.module->quit(plugin.module);
  deliver_messages();
}

double per_cycle_kb(long long before, long long after, int cycles) { return (after - before) / 1024.0 / cycles; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: address_space_probe PLUGIN.dll [reload|init-quit|load-only] [CYCLES] [--unix-maps]\n");
    return 2;
  }
  const char* path = argv[1];
  const std::string pattern = argc > 2 ? argv[2] : "reload";
  const int cycles = std::max(1, argc > 3 ? std::atoi(argv[3]) : 50);
  const bool unix_maps = argc > 4 && std::strcmp(argv[4], "--unix-maps") == 0;
  if (pattern != "reload" && pattern != "init-quit" && pattern != "load-only") {
    std::fprintf(stderr, "address_space_probe: unknown pattern '%s'\n", pattern.c_str());
    return 2;
  }

  // A hidden top-level window stands for the host's own.
  HWND parent = CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  Plugin plugin;
  if (!load(path, plugin)) {
    std::fprintf(stderr, "address_space_probe: %s is not a loadable plug-in\n", path);
    return 1;
  }
  auto cycle = [&] {
    if (pattern != "init-quit") {
      FreeLibrary(plugin.library);
      load(path, plugin);
    }
    if (pattern != "load-only") init_and_quit(plugin, parent);
  };

  // The first cycles, readings and /proc reads run code for the first time: under an
  // emulator that alone costs memory, so all of them happen once before counting.
  for (int i = 0; i < 3; ++i) cycle();
  const std::string process = unix_maps ? own_unix_process() : "";
  read_figures();
  if (!process.empty()) unix_mappings(process);

  const auto unix_before = process.empty() ? std::map<std::string, long long>{} : unix_mappings(process);
  const Figures a = read_figures();
  for (int i = 0; i < cycles; ++i) cycle();
  const Figures b = read_figures();
  const auto unix_after = process.empty() ? std::map<std::string, long long>{} : unix_mappings(process);
  FreeLibrary(plugin.library);

  std::printf("%s, %d cycles, KB per cycle:\n", pattern.c_str(), cycles);
  std::printf("  working set %+.1f (%.1f MB -> %.1f MB)\n", per_cycle_kb(a.working_set, b.working_set, cycles),
              a.working_set / 1048576.0, b.working_set / 1048576.0);
  const long long held_a = a.committed_private + a.committed_mapped + a.committed_image + a.reserved;
  const long long held_b = b.committed_private + b.committed_mapped + b.committed_image + b.reserved;
  std::printf("  address space held %+.1f (%.1f MB): committed private %+.1f, mapped %+.1f, image %+.1f, "
              "reserved %+.1f\n",
              per_cycle_kb(held_a, held_b, cycles), held_b / 1048576.0,
              per_cycle_kb(a.committed_private, b.committed_private, cycles),
              per_cycle_kb(a.committed_mapped, b.committed_mapped, cycles),
              per_cycle_kb(a.committed_image, b.committed_image, cycles), per_cycle_kb(a.reserved, b.reserved, cycles));
  std::printf("  heaps: busy %+.1f, committed %+.1f\n", per_cycle_kb(a.heap_busy, b.heap_busy, cycles),
              per_cycle_kb(a.heap_committed, b.heap_committed, cycles));
  if (unix_maps) {
    if (process.empty()) std::printf("Linux mappings: own process not found under Z:\\proc\n");
    else print_unix_changes(unix_before, unix_after);
  }
  if (parent) DestroyWindow(parent);
  return 0;
}
