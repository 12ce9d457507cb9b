// Load cycles with the windows shown, dragged, hidden, shown again, the about
// panel opened and the window read by a screen reader: after every quit and every unload the plug-in holds
// nothing of any kind. The system's own object counters are compared too where it keeps them.
#include <windows.h>

#include <cstdio>

#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/instruments/fault_injection.h"
#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/screen_reader_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

struct GuiObjects {
  DWORD gdi, user;
};

GuiObjects system_counts() {
  return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
          GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
}

// The first kind still held, as "3 bitmaps".
std::string held(const CensusCounts& census) {
  for (int k = 0; k < kind_count; ++k) {
    if (census.kinds[k].live) return std::to_string(census.kinds[k].live) + " " + kind_name(k);
  }
  if (census.copies_without_pixels)
    return std::to_string(census.copies_without_pixels) + " copies from a surface without pixels";
  return "nothing";
}

}  // namespace

CheckResult check_object_census(ValidateContext& ctx) {
  const std::string folder = ctx.folder("census");
  const std::string dll = ctx.copy_plugin(folder, "dsp_tesmar.dll");
  const int cycles = ctx.size;
  reset_census();
  set_fault_plan(0);
  GuiObjects before{}, after{};
  CensusCounts after_quit, after_unload;
  std::string problem;
  int capture_left = 0;
  int cycles_read = 0;
  for (int cycle = 0; cycle < cycles && problem.empty(); ++cycle) {
    // The step under way names the cycle and its stage, so a hang says where it stopped.
    const std::string at = "cycle " + std::to_string(cycle + 1) + ": ";
    ctx.report.step(at + "load and init");
    write_shown_settings(folder);
    PluginInstance plugin;
    if (!plugin.load(dll, problem, Census::counted)) break;
    plugin.start();
    plugin.pump();
    const HWND main = find_plugin_windows(plugin.parent).main;
    if (!main || !IsWindowVisible(main)) {
      problem = "cycle " + std::to_string(cycle + 1) + ": the main window is not shown";
    } else {
      ctx.report.step(at + "drags");
      drag_window(main, 15, 10);
      drag_slider(main, 1 + cycle % 7);
      capture_left += take_census().kinds[kind_capture].live ? 1 : 0;
      ctx.report.step(at + "close and configure");
      press_close(main);
      plugin.pump();
      plugin.configure();
      plugin.pump();
      ctx.report.step(at + "about panel");
      open_and_close_about(plugin.parent, main);
      plugin.pump();
      capture_left += take_census().kinds[kind_capture].live ? 1 : 0;
      // A screen reader's visit loads the accessibility library and makes
      // objects: in as many cycles as the process may read.
      ctx.report.step(at + "screen reader");
      ReaderView view;
      if (reader_can_visit(main)) {
        ++cycles_read;
        if (!read_as_screen_reader(main, view) || view.children != 11)
          problem = "cycle " + std::to_string(cycle + 1) + ": a screen reader found " +
                    std::to_string(view.children) + " controls, not 11";
      }
      plugin.pump();
    }
    if (cycle == 0) before = system_counts();
    if (cycle == cycles - 1) after = system_counts();
    ctx.report.step(at + "quit");
    plugin.quit();
    plugin.pump();
    after_quit = settled_census();
    ctx.report.step(at + "unload");
    plugin.unload();
    after_unload = take_census();
    if (problem.empty() && !census_clean(after_quit)) {
      problem =
          "cycle " + std::to_string(cycle + 1) + ": after quit the plug-in still holds " + held(after_quit);
    } else if (problem.empty() && !census_clean(after_unload)) {
      problem =
          "cycle " + std::to_string(cycle + 1) + ": after unloading it still holds " + held(after_unload);
    }
  }
  if (problem.empty() && capture_left) {
    problem =
        "mouse capture still held after " + std::to_string(capture_left) + " completed drag(s) or panel(s)";
  }
  std::string figure = std::to_string(cycles) + " cycles (" + std::to_string(cycles_read) +
                       " read by a screen reader), created/released: " + census_text(after_unload);
  if (before.gdi || before.user) {
    char text[160];
    std::snprintf(text, sizeof text, "; the system counts GDI %lu -> %lu, USER %lu -> %lu", before.gdi,
                  after.gdi, before.user, after.user);
    figure += text;
    if (problem.empty() && (after.gdi > before.gdi || after.user > before.user))
      problem = "the system's counts grew";
  }
  return {problem.empty(), problem.empty() ? figure : problem + "; " + figure};
}
