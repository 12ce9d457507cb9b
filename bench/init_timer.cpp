// Loads the plug-in the way the player does and times, over many runs, the
// span from LoadLibrary to the return of init (images decoded, windows
// created; LoadLibrary's own share apart) and one full paint of the main
// window, at 96 pixels an inch and at twice that (each skin pixel a 2 x 2
// square). Prints medians.
//   init_timer DLL [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/wine_bench_window.h"
#include "host/dsp_records.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: init_timer DLL [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 30;
  HWND parent = CreateWindowExW(0, L"STATIC", L"player", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  std::vector<double> load_times, init_times, paint_times, paint_times_at_2, quit_times;
  for (int run = 0; run < runs; ++run) {
    const double start = now_ms();
    HMODULE library = LoadLibraryA(argv[1]);
    load_times.push_back(now_ms() - start);
    if (!library) {
      std::fprintf(stderr, "init_timer: %s: cannot load (error %lu)\n", argv[1], GetLastError());
      return 1;
    }
    // Through void* so the cast from the generic export type stays explicit.
    auto get_header = reinterpret_cast<DspHeader*(__cdecl*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "winampDSPGetHeader2")));
    DspModule* module = get_header ? get_header()->module_at(0) : nullptr;
    if (!module) {
      std::fprintf(stderr, "init_timer: %s: no module 0\n", argv[1]);
      return 1;
    }
    module->parent_window = parent;
    module->instance = library;
    module->init(module);
    init_times.push_back(now_ms() - start);

    pump();  // the first paint after showing
    HWND main_window = nullptr;
    EnumWindows(find_main, reinterpret_cast<LPARAM>(&main_window));
    if (main_window) {
      const double paint_start = now_ms();
      RedrawWindow(main_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      paint_times.push_back(now_ms() - paint_start);
      // As if moved to a display of 192 pixels an inch, and back.
      RECT place = {0, 0, 1, 1};
      SendMessageW(main_window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&place));
      pump();
      const double scaled_start = now_ms();
      RedrawWindow(main_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      paint_times_at_2.push_back(now_ms() - scaled_start);
      SendMessageW(main_window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&place));
    }
    const double quit_start = now_ms();
    module->quit(module);
    quit_times.push_back(now_ms() - quit_start);
    pump();
    FreeLibrary(library);
  }
  std::printf("runs %d\nload_library_ms_median %.3f\ninit_ms_median %.3f\npaint_ms_median %.3f\npaints_timed %zu\n"
              "paint_at_scale_2_ms_median %.3f\nquit_ms_median %.3f\n",
              runs, median(load_times), median(init_times), median(paint_times), paint_times.size(),
              median(paint_times_at_2), median(quit_times));
  return 0;
}
