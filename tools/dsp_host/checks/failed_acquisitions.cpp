// Every acquisition the plug-in makes while it initialises, first paints, is
// configured, has a slider dragged and is read by a screen reader is made to fail once, in turn: the n-th in
// run n, until a run reaches no n-th. Each run must end without a crash or a hang
// (the runner names the run in the FAIL line of either), leave nothing held after
// quit and after unload, show no window that could not be created, copy no
// surface without pixels to the screen, and process audio exactly as an instance
// with the same parameters does. The processor itself must acquire nothing.
#include <windows.h>

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/instruments/fault_injection.h"
#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/screen_reader_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

// What a run leaves to compare.
struct RunResult {
  std::vector<short> audio;
  bool main_created = false;
  int visible_windows = 0;
  bool injected = false;
  AcquisitionPoint failed;
  std::vector<AcquisitionPoint> points;
  CensusCounts after_quit, after_unload;
  std::string settings_changed;  // a stored value the run neither read back nor set
};

const std::vector<short>& signal() {
  static const std::vector<short> s = test_signal(44100, 23);
  return s;
}

// Windows, DCs and bitmaps, as against heap blocks and resources.
bool window_system(const AcquisitionPoint& point) {
  for (const char* other : {"malloc", "calloc", "realloc", "_strdup", "FindResourceA", "FindResourceW",
                            "LoadResource", "LockResource"}) {
    if (std::string(point.function) == other) return false;
  }
  return true;
}

// One run: init, first paint, configure, a slider drag and, when read, a screen
// reader's visit, with the fail_at-th acquisition refused (0: none); then audio,
// quit and unload.
bool run_once(const std::string& dll, long long fail_at, bool drag, bool read, RunResult& r,
              std::string& problem) {
  const std::string folder = dll.substr(0, dll.find_last_of('\\'));
  write_shown_settings(folder);
  reset_census();
  PluginInstance plugin;
  if (!plugin.load(dll, problem, Census::counted)) return false;
  set_fault_plan(fail_at);
  set_fault_phase("init");
  plugin.start();
  set_fault_phase("first paint");
  HWND main = find_plugin_windows(plugin.parent).main;
  if (main) UpdateWindow(main);
  plugin.pump();
  set_fault_phase("configure");
  plugin.configure();
  plugin.pump();
  // After an init whose windows could not be made, configure makes them.
  main = find_plugin_windows(plugin.parent).main;
  set_fault_phase("slider drag");
  if (main && drag) drag_slider(main, 5);  // pre-amp
  plugin.pump();
  set_fault_phase("screen reader");
  if (main && read && reader_can_visit(main)) {
    ReaderView view;
    read_as_screen_reader(main, view);
  }
  plugin.pump();
  set_fault_phase("audio");
  r.audio = plugin.play(signal());
  set_fault_phase(nullptr);
  r.main_created = main != nullptr;
  r.visible_windows = plugin_windows_visible();
  r.injected = fault_injected(r.failed);
  r.points = acquisitions_counted();
  plugin.quit();
  plugin.pump();
  r.after_quit = settled_census();
  plugin.unload();
  r.after_unload = take_census();
  r.settings_changed = settings_changed(folder, drag ? "preamp" : "");
  return true;
}

// What a failed run got wrong, or empty.
std::string judge(const RunResult& r, const std::vector<const std::vector<short>*>& references) {
  for (const AcquisitionPoint& p : r.points) {
    // The host's thread makes the audio calls; the plug-in's own threads may still be at work.
    if (std::string(p.phase) == "audio" && p.thread == GetCurrentThreadId())
      return "the processor acquired something: " + describe(p);
  }
  if (!r.settings_changed.empty()) return "the settings file lost a value: " + r.settings_changed;
  if (!census_clean(r.after_quit)) return "after quit: " + census_text(r.after_quit);
  if (!census_clean(r.after_unload)) return "after unload: " + census_text(r.after_unload);
  // The main window is shown by configure whenever it exists; nothing else is.
  const int expected_visible = r.main_created ? 1 : 0;
  if (r.visible_windows != expected_visible) {
    return std::to_string(r.visible_windows) + " window(s) visible, expected " +
           std::to_string(expected_visible);
  }
  for (const auto* reference : references) {
    if (r.audio == *reference) return std::string();
  }
  return "the audio matches no instance with the same parameters";
}

}  // namespace

CheckResult check_failed_acquisitions(ValidateContext& ctx) {
  const bool quick = ctx.quick;
  const std::string dll = ctx.copy_plugin(ctx.folder("acquisitions"), "dsp_tesmar.dll");

  // The audio an instance gives with the parameters it may end up with: those it
  // has before init (its main window never made), those the settings give (the
  // slider that was dragged never made), and those after the drag.
  std::string problem;
  std::vector<short> before_init;
  {
    PluginInstance plugin;
    if (!plugin.load(dll, problem)) return failed(problem);
    before_init = plugin.play(signal());
  }
  RunResult undragged, whole;
  ctx.report.step("counting the acquisitions");
  if (!run_once(dll, 0, false, true, undragged, problem) || !run_once(dll, 0, true, true, whole, problem))
    return failed(problem);
  const std::vector<const std::vector<short>*> references = {&whole.audio, &undragged.audio, &before_init};
  std::string fault_free = judge(whole, references);
  if (!fault_free.empty()) return failed("without any failure: " + fault_free);

  // The full form fails every acquisition in turn. The quick form fails the first
  // of each function at each call site in each phase (every place in the code that
  // must cope with a refusal, once) and every window, DC and bitmap.
  const std::vector<AcquisitionPoint>& points = whole.points;
  std::vector<long long> plan;
  std::set<std::tuple<std::string, ULONG_PTR, std::string>> sites;
  for (size_t i = 0; i < points.size(); ++i) {
    const bool new_site = sites.insert({points[i].function, points[i].call_site, points[i].phase}).second;
    if (!quick || new_site || window_system(points[i])) plan.push_back(static_cast<long long>(i) + 1);
  }
  plan.push_back(static_cast<long long>(points.size()) + 1);

  std::map<std::string, int> failed_by_function;
  int runs = 0, injected_runs = 0, failed_runs = 0, without_main = 0;
  std::string first_problem;
  for (long long n : plan) {
    RunResult r;
    const std::string current_run =
        "acquisition " + std::to_string(n) + " of " + std::to_string(points.size()) +
        (n <= static_cast<long long>(points.size()) ? " (" + describe(points[n - 1]) + ") failed"
                                                    : " none failed");
    ctx.report.step(current_run);
    // A process may read only so many window threads (see reader_can_visit): the
    // full form keeps the visit for the runs that refuse one of its acquisitions.
    const bool read = quick || n > static_cast<long long>(points.size()) ||
                      std::string(points[n - 1].phase) == "screen reader";
    if (!run_once(dll, n, true, read, r, problem)) {
      first_problem = problem;
      ++failed_runs;
      break;
    }
    ++runs;
    if (r.injected) {
      ++injected_runs;
      ++failed_by_function[r.failed.function];
    }
    if (!r.main_created) ++without_main;
    const std::string wrong = judge(r, references);
    if (!wrong.empty()) {
      ++failed_runs;
      if (first_problem.empty()) first_problem = current_run + ": " + wrong;
    }
    if (!r.injected) break;  // the run completed with no call failed
  }

  std::string by_function;
  for (const auto& f : failed_by_function) {
    by_function += (by_function.empty() ? "" : ", ") + f.first + " " + std::to_string(f.second);
  }
  char figure[200];
  std::snprintf(figure, sizeof figure,
                "%zu acquisition points found at %zu call sites; %d runs, %d with one failed (",
                points.size(), sites.size(), runs, injected_runs);
  std::string text =
      figure + by_function + "); " + std::to_string(without_main) +
      " without a main window; every run clean after quit and unload, settings kept, audio exact";
  return {failed_runs == 0,
          failed_runs == 0 ? text : std::to_string(failed_runs) + " run(s) unsound, first: " + first_problem};
}
