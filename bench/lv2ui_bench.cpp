// The Linux window's idle() (run by hand on an X display, e.g. under xvfb-run):
//   - with nothing changed: the time of a call and the requests it sends (0);
//   - a full redraw at scale 1, 2 and 3: compose the picture, enlarge it into
//     the shared image, hand it to the server (the server's own copy to the
//     screen is not counted: the next redraw waits for it, untimed);
//   - the enlargement alone (scales 2 and 3), and the composition alone.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <lv2/options/options.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lv2ui/ui_instance.h"
#include "surfaces/scale_up.h"

extern "C" const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index);

namespace {
// Held for the whole run: a virtual server with no client left resets itself,
// and a UI opened meanwhile finds no display.
Display* const keeps_the_server = XOpenDisplay(nullptr);

std::vector<std::string> uris;
LV2_URID map_uri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t i = 0; i < uris.size(); ++i) {
    if (uris[i] == uri) return LV2_URID(i + 1);
  }
  uris.push_back(uri);
  return LV2_URID(uris.size());
}
void ignore_write(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

// One UI in a window of the benchmark's, drawn once and settled.
struct BenchUi {
  Display* display = XOpenDisplay(nullptr);
  Window parent = 0;
  const LV2UI_Descriptor* descriptor = lv2ui_descriptor(0);
  LV2UI_Handle handle = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  UiInstance* inside = nullptr;

  explicit BenchUi(float scale) {
    if (!display) return;
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 202 * 3, 259 * 3, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    LV2_URID_Map map = {nullptr, map_uri};
    LV2_Options_Option options[2] = {{LV2_OPTIONS_INSTANCE, 0, map_uri(nullptr, LV2_UI__scaleFactor),
                                      sizeof(float), map_uri(nullptr, LV2_ATOM__Float), &scale},
                                     {}};
    const LV2_Feature map_feature = {LV2_URID__map, &map};
    const LV2_Feature parent_feature = {LV2_UI__parent,
                                        reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
    const LV2_Feature options_feature = {LV2_OPTIONS__options, options};
    const LV2_Feature* features[] = {&map_feature, &parent_feature, &options_feature, nullptr};
    LV2UI_Widget widget;
    handle =
        descriptor->instantiate(descriptor, "urn:tesmar:dsp", "", ignore_write, nullptr, &widget, features);
    if (!handle) return;
    idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    inside = static_cast<UiInstance*>(handle);
    settle();
  }
  ~BenchUi() {
    if (handle) descriptor->cleanup(handle);
    if (display) XCloseDisplay(display);
  }
  // Until the server has taken the last picture and nothing is left to draw.
  void settle() {
    while (inside->dirty || inside->view.shm_pending) idle->idle(handle);
  }
};

void IdleNothingChanged(benchmark::State& state) {
  BenchUi ui(1);
  if (!ui.inside)
    return state.SkipWithError(ui.display ? "the UI did not start" : "no display: is DISPLAY set?");
  const unsigned long before = XNextRequest(ui.inside->view.display);
  for (auto _ : state) benchmark::DoNotOptimize(ui.idle->idle(ui.handle));
  state.counters["requests"] = double(XNextRequest(ui.inside->view.display) - before);
}
BENCHMARK(IdleNothingChanged);

void FullRedraw(benchmark::State& state) {
  BenchUi ui(static_cast<float>(state.range(0)));
  if (!ui.inside)
    return state.SkipWithError(ui.display ? "the UI did not start" : "no display: is DISPLAY set?");
  for (auto _ : state) {
    ui.inside->dirty = true;
    ui.idle->idle(ui.handle);
    state.PauseTiming();
    ui.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(FullRedraw)->Arg(1)->Arg(2)->Arg(3);

void ScaleUpOnly(benchmark::State& state) {
  BenchUi ui(static_cast<float>(state.range(0)));
  if (!ui.inside)
    return state.SkipWithError(ui.display ? "the UI did not start" : "no display: is DISPLAY set?");
  for (auto _ : state)
    scale_up(ui.inside->view.image_surface, ui.inside->state.back_buffer, ui.inside->view.scale);
}
BENCHMARK(ScaleUpOnly)->Arg(2)->Arg(3);  // at 1 the picture is composed in the image itself

void ComposeOnly(benchmark::State& state) {
  BenchUi ui(1);
  if (!ui.inside)
    return state.SkipWithError(ui.display ? "the UI did not start" : "no display: is DISPLAY set?");
  for (auto _ : state) compose_picture(*ui.inside);
}
BENCHMARK(ComposeOnly);
}  // namespace

BENCHMARK_MAIN();
