// dsp_host validate: a battery of checks that a player's plug-in must pass to be
// safe to load: clean load/unload cycles, any block split, untouched foreign
// formats, a window that survives a user hammering it during playback, settings
// that round-trip, and hostile settings files and paths. Every check prints one
// PASS or FAIL line with its figure. The plug-in runs from copies in a scratch
// folder, so the user's own settings are never touched.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/dsp_host/host_commands.h"
#include "tools/dsp_host/misaligned_call.h"
#include "tools/dsp_host/plugin_host.h"
#include "tools/dsp_host/plugin_window_driver.h"

namespace {

int failures = 0;
unsigned random_state = 1;
DWORD check_started = 0;  // ticks at the start of the current check

unsigned next_random() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}
int random_below(int n) { return static_cast<int>(next_random() % static_cast<unsigned>(n)); }

void report_check(bool pass, const std::string& name, const std::string& figure) {
  std::printf("%s %s: %s [%.1f s]\n", pass ? "PASS" : "FAIL", name.c_str(), figure.c_str(),
              (GetTickCount() - check_started) / 1000.0);
  std::fflush(stdout);
  check_started = GetTickCount();
  if (!pass) ++failures;
}

// --- scratch folder -------------------------------------------------------------

std::string scratch_root;

std::string make_folder(const std::string& name) {
  const std::string path = scratch_root + "\\" + name;
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

std::string copy_plugin(const std::string& source, const std::string& folder, const std::string& name) {
  const std::string path = folder + "\\" + name;
  CopyFileA(source.c_str(), path.c_str(), FALSE);
  return path;
}

void write_file(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string read_file(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Wide calls with the \\?\ form: the scratch folder holds paths beyond 260 characters.
void remove_tree_wide(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree_wide(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

std::wstring widen(const std::string& text);

void remove_tree(const std::string& path) { remove_tree_wide(L"\\\\?\\" + widen(path)); }

std::wstring widen(const std::string& text) {
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.pop_back();
  return wide;
}

// Any plugin.ini below the folder. Wide calls with the \\?\ form, so folders
// deeper than 260 characters are searched too.
void find_settings_files(const std::wstring& folder, std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      find_settings_files(folder + L"\\" + name, found);
    } else if (lstrcmpiW(name.c_str(), L"plugin.ini") == 0) {
      found.push_back(folder + L"\\" + name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

bool settings_file_below(const std::string& folder, std::string& where) {
  std::vector<std::wstring> found;
  find_settings_files(widen(folder), found);
  if (found.empty()) return false;
  where = std::string(found[0].begin(), found[0].end());
  return true;
}

// --- audio ---------------------------------------------------------------------

// Bass tones, noise, silence and full-scale bursts in turn, 16-bit stereo.
std::vector<short> test_signal(int frames, unsigned seed) {
  std::vector<short> s(static_cast<size_t>(frames) * 2);
  unsigned noise = seed * 2654435761u + 1;
  for (int i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int white = static_cast<int>(noise >> 16) - 32768;
    const int part = (i / 11025) % 4;
    int left = 0, right = 0;
    if (part == 0) {
      left = static_cast<int>(12000 * ((i / 200) % 2 ? 1 : -1)) + white / 8;
      right = static_cast<int>(9000 * ((i / 330) % 2 ? 1 : -1));
    } else if (part == 1) {
      left = white / 2;
      right = -white / 3;
    } else if (part == 3) {
      left = (i / 50) % 2 ? 32767 : -32768;
      right = white;
    }
    s[2 * i] = static_cast<short>(left);
    s[2 * i + 1] = static_cast<short>(right);
  }
  return s;
}

constexpr int guard_samples = 16;
constexpr short guard_value = 0x5A5A;

// Runs the signal through the module in blocks whose sizes next_size chooses. Every
// result must be the block's frame count, and nothing past the block may change.
bool run_blocks(LoadedPlugin& plugin, const std::vector<short>& in, std::vector<short>& out,
                const std::function<int()>& next_size, std::string& problem, int* calls = nullptr) {
  const int total = static_cast<int>(in.size() / 2);
  out.assign(in.size(), 0);
  std::vector<short> block;
  int done = 0, count = 0;
  while (done < total) {
    const int frames = std::min(next_size(), total - done);
    block.assign(static_cast<size_t>(frames) * 2 + guard_samples, guard_value);
    std::copy(in.begin() + 2 * done, in.begin() + 2 * (done + frames), block.begin());
    const int result = modify_samples(plugin, block.data(), frames, 16, 2, 44100);
    ++count;
    if (result != frames) {
      problem = "a block of " + std::to_string(frames) + " frames returned " + std::to_string(result);
      return false;
    }
    for (int g = 0; g < guard_samples; ++g) {
      if (block[2 * frames + g] != guard_value) {
        problem = "a block of " + std::to_string(frames) + " frames wrote past its end";
        return false;
      }
    }
    std::copy(block.begin(), block.begin() + 2 * frames, out.begin() + 2 * done);
    done += frames;
  }
  if (calls) *calls = count;
  return true;
}

bool open_plugin(const std::string& dll, LoadedPlugin& plugin, std::string& problem) {
  if (!load_plugin(dll, plugin, problem)) return false;
  start_plugin(plugin);
  pump_messages(plugin);
  return true;
}

void close_plugin(LoadedPlugin& plugin) {
  pump_messages(plugin);
  unload_plugin(plugin);
}

// Loads the DLL, processes the signal in 576-frame blocks, quits and unloads.
bool process_once(const std::string& dll, const std::vector<short>& in, std::vector<short>& out,
                  std::string& problem) {
  LoadedPlugin plugin;
  if (!open_plugin(dll, plugin, problem)) return false;
  const bool ok = run_blocks(plugin, in, out, [] { return 576; }, problem);
  close_plugin(plugin);
  return ok;
}

int max_difference(const std::vector<short>& a, const std::vector<short>& b, size_t from) {
  int worst = 0;
  for (size_t i = from; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

std::string settings_text(const std::vector<std::pair<std::string, int>>& values) {
  std::string text = "[dsp_tesmar]\r\n";
  for (const auto& kv : values) text += kv.first + "=" + std::to_string(kv.second) + "\r\n";
  return text;
}

const char* const slider_keys[7] = {"bass_freq", "bass", "treb_freq", "treb", "preamp", "vbass_freq", "vbass_gain"};

// --- the checks ------------------------------------------------------------------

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
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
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
    ok = open_plugin(dll, plugin, problem) && run_blocks(plugin, in, out, [] { return 576; }, problem);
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
  const long long grown = static_cast<long long>(after.private_bytes) - static_cast<long long>(before.private_bytes);
  const long long heap_grown = static_cast<long long>(after.heap_bytes) - static_cast<long long>(before.heap_bytes);
  const bool pass = unloaded && after.gdi <= before.gdi && after.user <= before.user && heap_grown <= 0;
  char emulator[128] = {};
  GetEnvironmentVariableA("TESMAR_EMULATOR", emulator, sizeof emulator);
  const std::string whose = *emulator ? std::string("Wine's and the emulator's (") + emulator + ")" : "Wine's";
  char figure[480];
  std::snprintf(figure, sizeof figure,
                "%d cycles; over the last %d: heap in use %+lld bytes; private bytes %.1f MB -> %.1f MB (%+lld, "
                "for information: they include %s own memory); ",
                cycles, counted, heap_grown, before.private_bytes / 1048576.0, after.private_bytes / 1048576.0,
                grown, whose.c_str());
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

// Two copies under different names are two independent instances, each starting
// from a zero processor state: one gets whole blocks, the other every awkward split.
void check_blocks_and_formats(const std::string& source, int seconds) {
  const std::string folder = make_folder("blocks");
  LoadedPlugin whole, split;
  std::string problem;
  if (!open_plugin(copy_plugin(source, folder, "whole.dll"), whole, problem) ||
      !open_plugin(copy_plugin(source, folder, "split.dll"), split, problem)) {
    report_check(false, "block sizes", problem);
    unload_plugin(whole);
    return;
  }
  const std::vector<short> in = test_signal(44100 * seconds + 123, random_state);
  std::vector<short> out_whole, out_split;
  const int sizes[] = {0, 1, 2, 3, 575, 576, 577, 4096, 32768};
  size_t next = 0;
  int calls = 0;
  bool ok = run_blocks(whole, in, out_whole, [&] { return static_cast<int>(in.size() / 2); }, problem) &&
            run_blocks(split, in, out_split,
                       [&] { return next < 9 ? sizes[next++] : random_below(5000); }, problem, &calls);
  if (ok && out_whole != out_split) {
    ok = false;
    problem = "split output differs from whole-block output by up to " +
              std::to_string(max_difference(out_whole, out_split, 0));
  }
  report_check(ok, "block sizes", ok ? std::to_string(in.size() / 2) + " frames in 1 block and in " +
                                           std::to_string(calls) + " blocks of 0 to 32768 frames: identical"
                                     : problem);

  // Formats the processor does not handle come back as they were, and leave its state alone.
  struct Format {
    int bits, channels;
  };
  const Format formats[] = {{8, 2}, {24, 2}, {32, 2}, {16, 1}, {16, 6}, {8, 1}};
  std::string untouched_figure;
  bool untouched = true;
  for (const Format& f : formats) {
    const int frames = 1000;
    std::vector<unsigned char> bytes(static_cast<size_t>(frames) * f.channels * f.bits / 8);
    for (auto& b : bytes) b = static_cast<unsigned char>(next_random());
    const std::vector<unsigned char> original = bytes;
    const int result =
        modify_samples(split, reinterpret_cast<short*>(bytes.data()), frames, f.bits, f.channels, 44100);
    if (bytes != original || result != frames) {
      untouched = false;
      untouched_figure += " " + std::to_string(f.bits) + "-bit/" + std::to_string(f.channels) + "ch changed";
    }
  }
  std::vector<short> negative(64, 1234);
  modify_samples(split, negative.data(), -5, 16, 2, 44100);
  if (negative != std::vector<short>(64, 1234)) {
    untouched = false;
    untouched_figure += " a negative frame count changed the block";
  }
  // Both instances have seen the same audio; the same probe must give the same result.
  const std::vector<short> probe = test_signal(8192, 99);
  std::vector<short> probe_whole, probe_split;
  if (run_blocks(whole, probe, probe_whole, [] { return 576; }, problem) &&
      run_blocks(split, probe, probe_split, [] { return 576; }, problem) && probe_whole != probe_split) {
    untouched = false;
    untouched_figure += " processor state changed";
  }
  report_check(untouched, "untouched formats",
               untouched ? "8/24/32-bit and 1/6-channel blocks and a negative count: unchanged, state kept"
                         : untouched_figure);
  close_plugin(split);
  close_plugin(whole);
}

// Playback runs on its own thread, as in the player, while the window thread is worked hard.
struct StressPlayback {
  LoadedPlugin* plugin = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<long long> blocks{0};
  std::atomic<bool> failed{false};
  std::string problem;
};

DWORD WINAPI stress_playback(void* arg) {
  auto* p = static_cast<StressPlayback*>(arg);
  const std::vector<short> in = test_signal(44100, 3);
  std::vector<short> out;
  while (!p->stop) {
    if (!run_blocks(*p->plugin, in, out, [] { return 576; }, p->problem)) {
      p->failed = true;
      return 0;
    }
    p->blocks += 44100 / 576 + 1;
    Sleep(5);  // fast, but leaving the window thread a processor
  }
  return 0;
}

std::atomic<long long> window_progress{0};
std::atomic<bool> watchdog_armed{false};

// A hang on either thread would stall the validator forever; it fails it instead.
DWORD WINAPI watchdog(void* arg) {
  auto* p = static_cast<StressPlayback*>(arg);
  long long last_window = -1, last_blocks = -1;
  int still = 0;
  while (watchdog_armed) {
    Sleep(500);
    const long long w = window_progress, b = p->blocks;
    still = (w == last_window || b == last_blocks) ? still + 1 : 0;
    last_window = w;
    last_blocks = b;
    if (still >= 20) {
      report_check(false, "window stress", "no progress for 10 s: a thread hangs");
      ExitProcess(1);
    }
  }
  return 0;
}

// Pointer work on the sliders, the toggle and anywhere else, and configure calls.
void quick_action(LoadedPlugin& plugin, HWND main) {
  switch (random_below(8)) {
    case 0:
    case 1:
    case 2:
    case 3: {  // press on a slider, drag along it and beyond, release
      const int y = slider_top[random_below(7)] + random_below(10);
      int x = slider_left + random_below(slider_travel + slider_knob_width);
      pointer_message(main, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
      for (int i = 0, n = random_below(8); i < n; ++i) {
        x += random_below(81) - 40;
        pointer_message(main, WM_MOUSEMOVE, x, y + random_below(21) - 10, MK_LBUTTON);
      }
      pointer_message(main, WM_LBUTTONUP, x, y, 0);
      break;
    }
    case 4:
      click(main, toggle_box.left + random_below(toggle_box.width), toggle_box.top + random_below(toggle_box.height));
      break;
    case 5: {  // drag the window by its background
      pointer_message(main, WM_LBUTTONDOWN, 120, 190, MK_LBUTTON);
      pointer_message(main, WM_MOUSEMOVE, 120 + random_below(61) - 30, 190 + random_below(61) - 30, MK_LBUTTON);
      pointer_message(main, WM_LBUTTONUP, 120, 190, 0);
      break;
    }
    case 6: {  // pointer messages anywhere on the window but the donate button
      const int x = random_below(202), y = random_below(259);
      const bool on_donate = x >= donate_box.left - 1 && x <= donate_box.left + donate_box.width &&
                             y >= donate_box.top - 1 && y <= donate_box.top + donate_box.height;
      if (!on_donate) {
        const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
        pointer_message(main, messages[random_below(3)], x, y, random_below(2) ? MK_LBUTTON : 0);
      }
      break;
    }
    default:
      configure_plugin(plugin);
      break;
  }
  pump_messages(plugin);
}

// Hiding a window can take a second or two (a virtual display without a window
// manager waits for one), so these come at intervals rather than at random.
void hiding_action(LoadedPlugin& plugin, HWND main, int turn) {
  switch (turn % 3) {
    case 0:  // the close button, then configure shows the window again
      click(main, close_box.left + 2, close_box.top + 2);
      break;
    case 1:  // the system close command
      PostMessageA(main, WM_CLOSE, 0, 0);
      break;
    default: {  // the about panel, and a press on it hides it
      click(main, about_box.left + random_below(about_box.width), about_box.top + random_below(about_box.height));
      const PluginWindows windows = find_plugin_windows(plugin.parent);
      if (windows.about) click(windows.about, random_below(147), random_below(171));
      break;
    }
  }
  pump_messages(plugin);
  configure_plugin(plugin);
  pump_messages(plugin);
}

void check_window_stress(const std::string& source, int seconds) {
  const std::string folder = make_folder("stress");
  const std::string dll = copy_plugin(source, folder, "dsp_tesmar.dll");
  LoadedPlugin plugin;
  std::string problem;
  if (!open_plugin(dll, plugin, problem)) {
    report_check(false, "window stress", problem);
    return;
  }
  HWND main = find_plugin_windows(plugin.parent).main;
  if (!main) {
    report_check(false, "window stress", "the plug-in's main window was not found");
    close_plugin(plugin);
    return;
  }
  StressPlayback playback;
  playback.plugin = &plugin;
  watchdog_armed = true;
  HANDLE threads[2] = {CreateThread(nullptr, 0, stress_playback, &playback, 0, nullptr),
                       CreateThread(nullptr, 0, watchdog, &playback, 0, nullptr)};
  long long actions = 0;
  int hidings = 0;
  // The time spent hiding does not count towards the seconds of pointer work.
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (static_cast<LONG>(end - GetTickCount()) > 0 && !playback.failed) {
    if (actions % 15 == 14) {
      const DWORD before = GetTickCount();
      hiding_action(plugin, main, hidings++);
      end += GetTickCount() - before;
    } else {
      quick_action(plugin, main);
    }
    ++actions;
    ++window_progress;
  }
  actions -= hidings;
  playback.stop = true;
  WaitForSingleObject(threads[0], INFINITE);
  watchdog_armed = false;
  WaitForSingleObject(threads[1], INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  if (playback.failed) {
    report_check(false, "window stress", playback.problem);
    close_plugin(plugin);
    return;
  }
  report_check(true, "window stress",
 std::to_string(actions) + " random slider, toggle, drag and configure actions, " +
                   std::to_string(hidings) + " closes and about panels, over " + std::to_string(seconds) + " s of pointer work while " + std::to_string(playback.blocks) +
                   " blocks played; no crash, no hang");

  // Back to known parameters without unloading: quit, a clean settings file, init.
  // After a second of the same audio, the worked instance must sound like a fresh one;
  // a state stuck at full scale or not-a-number never would.
  const std::string clean = settings_text({{"vbass_enable", 0}, {"gui", 0}});
  call_misaligned(plugin.module->quit, plugin.module);
  write_file(folder + "\\plugin.ini", clean);
  call_misaligned(plugin.module->init, plugin.module);
  pump_messages(plugin);
  const std::string fresh_folder = make_folder("stress_reference");
  write_file(fresh_folder + "\\plugin.ini", clean);
  const std::vector<short> in = test_signal(2 * 44100, 5);
  std::vector<short> worked, fresh;
  bool ok = run_blocks(plugin, in, worked, [] { return 576; }, problem);
  close_plugin(plugin);
  ok = ok && process_once(copy_plugin(source, fresh_folder, "dsp_tesmar.dll"), in, fresh, problem);
  const int difference = ok ? max_difference(worked, fresh, in.size() / 2) : -1;
  report_check(ok && difference <= 1, "recovery after stress",
               ok ? "second second of audio after a return to defaults differs from a fresh instance by at most " +
                        std::to_string(difference) + " (limit 1)"
                  : problem);
}

int stored_value(const std::string& ini, const char* key) {
  return static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", key, -999999, ini.c_str()));
}

void check_settings_round_trip(const std::string& source) {
  const std::string folder = make_folder("round_trip");
  const std::string dll = copy_plugin(source, folder, "dsp_tesmar.dll");
  const std::string ini = folder + "\\plugin.ini";
  write_file(ini, settings_text({{"vbass_enable", 0}}));
  LoadedPlugin plugin;
  std::string problem;
  if (!open_plugin(dll, plugin, problem)) {
    report_check(false, "settings round trip", problem);
    return;
  }
  HWND main = find_plugin_windows(plugin.parent).main;
  int positions[7];
  for (int i = 0; i < 7; ++i) {
    positions[i] = 9 + random_below(97);
    if (main) set_slider(main, i + 1, positions[i]);
  }
  close_plugin(plugin);

  // Written at quit: each position as a truncated percentage.
  std::string mismatch;
  int percents[7];
  for (int i = 0; i < 7; ++i) {
    percents[i] = positions[i] * 100 / 112;
    const int stored = stored_value(ini, slider_keys[i]);
    if (stored != percents[i]) {
      mismatch += std::string(" ") + slider_keys[i] + " " + std::to_string(stored) + " (position " +
                  std::to_string(positions[i]) + " gives " + std::to_string(percents[i]) + ")";
    }
  }
  // Init again: the parameters must be those the stored percentages give, which a fresh
  // copy reading the same file shows by sounding the same.
  const std::string reference = make_folder("round_trip_reference");
  write_file(reference + "\\plugin.ini", read_file(ini));
  const std::vector<short> in = test_signal(44100, 11);
  std::vector<short> again, fresh;
  bool ok = process_once(dll, in, again, problem) &&
            process_once(copy_plugin(source, reference, "dsp_tesmar.dll"), in, fresh, problem);
  if (ok && again != fresh) mismatch += " parameters after init again differ from the stored percentages'";
  // The second quit stores the positions the percentages gave back.
  for (int i = 0; ok && i < 7; ++i) {
    const int position = static_cast<int>(percents[i] / 100.0 * 112.0);
    const int expected = static_cast<int>(position / 112.0 * 100.0);
    const int stored = stored_value(ini, slider_keys[i]);
    if (stored != expected) {
      mismatch += std::string(" second quit stored ") + slider_keys[i] + " " + std::to_string(stored) +
                  ", expected " + std::to_string(expected);
    }
  }
  if (!main) mismatch += " the main window was not found";
  report_check(ok && mismatch.empty(), "settings round trip",
               !ok ? problem : mismatch.empty() ? "7 sliders set through the window, stored, read back and applied"
                                                : mismatch);
}

struct HostileSettings {
  const char* name;
  std::string content;
  bool directory;
  bool read_only;
};

void check_hostile_settings(const std::string& source) {
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(next_random());
  auto every_key = [](const char* value) {
    std::string text = "[dsp_tesmar]\r\n";
    for (const char* key : slider_keys) text += std::string(key) + "=" + value + "\r\n";
    return text + "vbass_enable=" + value + "\r\nx=" + value + "\r\ny=" + value + "\r\ngui=" + value + "\r\n";
  };
  const HostileSettings cases[] = {
      {"empty", "", false, false},
      {"binary garbage", garbage, false, false},
      {"non-numeric", "[dsp_tesmar]\r\nbass=loud\r\ntreb=x12\r\npreamp= 7up\r\nbass_freq=\r\nvbass_enable=on\r\n",
       false, false},
      {"2147483647", every_key("2147483647"), false, false},
      {"-2147483648", every_key("-2147483648"), false, false},
      {"99999999999", every_key("99999999999"), false, false},
      {"missing section", "[other]\r\nbass=100\r\ntreb=100\r\nvbass_enable=0\r\n", false, false},
      {"a directory", "", true, false},
      {"read-only", "[dsp_tesmar]\r\nbass=90\r\ntreb=10\r\nvbass_enable=0\r\ngui=1\r\n", false, true},
  };
  const std::vector<short> in = test_signal(22050, 13);
  int index = 0;
  for (const HostileSettings& c : cases) {
    const std::string folder = make_folder("hostile_" + std::to_string(index));
    const std::string reference = make_folder("hostile_" + std::to_string(index) + "_reference");
    ++index;
    const std::string ini = folder + "\\plugin.ini";
    if (c.directory) {
      CreateDirectoryA(ini.c_str(), nullptr);
    } else {
      write_file(ini, c.content);
    }
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.read_only) {
      SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
      // An administrator may write a read-only file; an open handle that shares
      // reading only makes every write fail there too.
      lock = CreateFileA(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // What the profile functions make of the file is what the plug-in must use.
    std::vector<std::pair<std::string, int>> values;
    for (const char* key : slider_keys) {
      values.emplace_back(key, static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", key, -7777777, ini.c_str())));
    }
    values.emplace_back("vbass_enable", static_cast<int>(GetPrivateProfileIntA("dsp_tesmar", "vbass_enable", -7777777, ini.c_str())));
    std::vector<std::pair<std::string, int>> present;
    for (const auto& kv : values) {
      if (kv.second != -7777777) present.push_back(kv);
    }
    write_file(reference + "\\plugin.ini", settings_text(present));
    const std::string before = c.directory ? std::string() : read_file(ini);

    std::vector<short> out, expected;
    std::string problem;
    bool ok = process_once(copy_plugin(source, folder, "dsp_tesmar.dll"), in, out, problem) &&
              process_once(copy_plugin(source, reference, "dsp_tesmar.dll"), in, expected, problem);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    std::string figure = "init and quit complete, values as the profile functions read them";
    if (ok && out != expected) {
      ok = false;
      figure = "the audio does not match the values the profile functions read";
    }
    if (ok && c.directory && !(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      ok = false;
      figure = "the directory in the settings file's place was replaced";
    }
    if (ok && c.read_only) {
      if (read_file(ini) != before) {
        ok = false;
        figure = "a read-only settings file was changed";
      } else {
        figure += ", the read-only file unchanged";
      }
    }
    report_check(ok, std::string("settings file: ") + c.name, problem.empty() ? figure : problem);
  }
}

// A folder whose path leaves no room for "\plugin.ini", a module path longer than the
// 260-byte buffer, and a DLL loaded by a bare file name.
void check_paths(const std::string& source) {
  std::string problem;
  std::vector<short> out;
  const std::vector<short> in = test_signal(4096, 17);

  // Build a folder whose full path is exactly the given length.
  auto deep_folder = [&](const std::string& name, size_t length) {
    std::string path = make_folder(name);
    while (path.size() < length) {
      const size_t room = length - path.size() - 1;
      path += "\\" + std::string(std::min<size_t>(room, 100), 'd');
      CreateDirectoryW(widen("\\\\?\\" + path).c_str(), nullptr);
    }
    return path;
  };

  const std::string tight = deep_folder("long_a", 250);
  bool ok = true;
  std::string figure;
  if (tight.size() != 250) {
    ok = false;
    figure = "the scratch folder's path is too long to build the case";
  } else {
    const std::string dll = copy_plugin(source, tight, "t.dll");
    ok = process_once(dll, in, out, problem);
    std::string where;
    if (ok && settings_file_below(scratch_root + "\\long_a", where)) {
      ok = false;
      figure = "a settings file appeared at " + where;
    } else {
      figure = "a 256-character DLL path in a 250-character folder: init and quit complete, no settings file";
    }
  }
  report_check(ok, "overlong plug-in folder", ok || problem.empty() ? figure : problem);

  const std::string deeper = deep_folder("long_b", 300);
  const std::string long_dll = "\\\\?\\" + deeper + "\\dsp_tesmar.dll";
  CopyFileW(widen(source).c_str(), widen(long_dll).c_str(), FALSE);
  ok = process_once(long_dll, in, out, problem);
  std::string where;
  if (ok && settings_file_below(scratch_root + "\\long_b", where)) {
    ok = false;
    problem = "a settings file appeared at " + where;
  }
  report_check(ok, "module path beyond 260 bytes",
               ok ? "a " + std::to_string(deeper.size() + 15) + "-character DLL path: init and quit complete, no settings file"
                  : problem);

  const std::string bare_folder = make_folder("bare");
  copy_plugin(source, bare_folder, "tesmar_bare.dll");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(bare_folder.c_str());
  ok = process_once("tesmar_bare.dll", in, out, problem);
  SetCurrentDirectoryA(previous);
  const bool settings_beside = file_exists(bare_folder + "\\plugin.ini");
  report_check(ok && settings_beside, "bare DLL file name",
               !ok ? problem
                   : settings_beside ? "loaded as tesmar_bare.dll: init and quit complete, settings beside the DLL"
                                     : "no settings file beside the DLL");
}

}  // namespace

int run_validate(const HostOptions& o) {
  const std::string source = o.plugin.empty() ? default_plugin_path() : o.plugin;
  random_state = o.seed ? o.seed : 1;
  {
    // Fail early and clearly when there is no plug-in to validate.
    LoadedPlugin probe;
    std::string error;
    if (!load_plugin(source, probe, error)) {
      std::fprintf(stderr, "dsp_host: %s\n", error.c_str());
      return exit_no_plugin;
    }
    unload_plugin(probe);
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  scratch_root = std::string(temp) + "dsp_host_validate_" + std::to_string(GetCurrentProcessId());
  remove_tree(scratch_root);
  CreateDirectoryA(scratch_root.c_str(), nullptr);
  std::printf("validating %s (seed %u%s)\n", source.c_str(), random_state, o.quick ? ", quick" : "");

  check_started = GetTickCount();
  check_load_cycles(source, o.quick ? 20 : 100);
  check_blocks_and_formats(source, o.quick ? 3 : 20);
  check_window_stress(source, o.quick ? 4 : 10);
  check_settings_round_trip(source);
  check_hostile_settings(source);
  check_paths(source);

  remove_tree(scratch_root);
  std::printf("%s: %d check(s) failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? exit_validation_failed : 0;
}
