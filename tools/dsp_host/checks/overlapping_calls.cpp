// Each row ends with the same verdicts: no window of the plug-in left after the
// last quit, nothing it held left held and no handle closed or waited on that
// was not its own (the object census counts kernel handles and their waits),
// the DLL unmapped after FreeLibrary, every call back within the limit.
#include "tools/dsp_host/checks/overlapping_calls.h"

#include <functional>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/instruments/fault_injection.h"
#include "tools/dsp_host/check_tools/host_thread.h"
#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/stored_settings.h"
#include "tools/dsp_host/check_tools/test_signal.h"

namespace {

using Loop = HostThread::Loop;

// Both calls on their own threads, let go at the same moment; the second after
// delay_ms. False when either has not returned within the limit.
bool at_once(HostThread& a, HostThread& b, const std::function<void()>& first,
             const std::function<void()>& second, DWORD& longest, DWORD delay_ms = 0) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD took[2] = {0, 0};
  a.begin([&] {
    WaitForSingleObject(go, INFINITE);
    const DWORD start = GetTickCount();
    first();
    took[0] = GetTickCount() - start;
  });
  b.begin([&] {
    WaitForSingleObject(go, INFINITE);
    if (delay_ms) Sleep(delay_ms);
    const DWORD start = GetTickCount();
    second();
    took[1] = GetTickCount() - start;
  });
  SetEvent(go);
  const bool returned = a.wait(call_limit_ms) && b.wait(call_limit_ms);
  if (!returned) return false;  // the event stays with the threads still in their calls
  CloseHandle(go);
  for (DWORD t : took) longest = t > longest ? t : longest;
  return true;
}

// A host's window whose procedure calls into the plug-in when it is sent
// reenter_message: the plug-in's own thread sends it from inside a chosen call,
// so it arrives while the host thread waits in init or quit.
constexpr UINT reenter_message = WM_APP + 7;
std::function<void()> reenter_handler;

LRESULT CALLBACK reentering_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == reenter_message) {
    if (reenter_handler) reenter_handler();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_reentering_window() {
  static ATOM registered = 0;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = reentering_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "dsp_host_reentering";
    registered = RegisterClassA(&wc);
  }
  return CreateWindowExA(0, "dsp_host_reentering", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

// While the plug-in's thread calls function, the host thread in its wait is
// sent a message whose handler makes another lifecycle call.
void reenter_during(const char* function, HWND host, std::function<void()> handler) {
  reenter_handler = std::move(handler);
  observe_next_call(function, [host] { SendMessageA(host, reenter_message, 0, 0); });
}

// Waits until the plug-in has no window left; false after the window limit.
bool windows_gone() {
  const DWORD start = GetTickCount();
  while (plugin_windows_left()) {
    if (GetTickCount() - start > window_limit_ms) return false;
    Sleep(10);
  }
  return true;
}

// The row's last steps: nothing held, the DLL unmapped; empty when so.
std::string judge_end(HostThread& main_thread, PluginInstance& plugin, const std::string& dll) {
  std::string problem = plugin_windows_left() ? std::to_string(plugin_windows_left()) +
                                                    " window(s) of the plug-in left after the last quit"
                                              : judge_nothing_held();
  if (!problem.empty()) return problem;
  main_thread.run([&] { problem = judge_unloaded(plugin, dll); }, call_limit_ms + window_limit_ms);
  return problem;
}

std::string ms_text(DWORD ms) { return std::to_string(ms) + " ms"; }

}  // namespace

CheckResult two_inits_at_once(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_13", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping), a(Loop::pumping), b(Loop::pumping);
  HWND parent = nullptr;
  main_thread.run([&] { parent = make_host_window(); }, call_limit_ms);
  const int rounds = ctx.quick ? 4 : 16;
  DWORD longest = 0;
  UserWork work;
  for (int round = 1; round <= rounds; ++round) {
    const std::string which = "round " + std::to_string(round) + ": ";
    ctx.report.step(which.substr(0, which.size() - 2));
    const auto init = [&] { plugin.start_under(parent); };
    if (!at_once(a, b, init, init, longest))
      return failed(which + "an init did not return within " + seconds_text(call_limit_ms));
    const HWND main = wait_for_main_window(parent);
    if (!main) return failed(which + "no window shown after two inits at once");
    const long long made = plugin_windows_made() - 2 * (round - 1);
    if (made != 2)
      return failed(which + std::to_string(made) + " windows made by two inits at once; one thread makes 2");
    if (round == rounds) {
      problem = work_window(main, 35, work);
      if (!problem.empty()) return failed(which + problem);
    }
    problem = run_on(main_thread, "quit", [&] { plugin.quit_anyway(); });
    if (!problem.empty()) return failed(which + problem);
    if (plugin_windows_left())
      return failed(which + std::to_string(plugin_windows_left()) + " window(s) left after quit");
  }
  problem = settings_not_saved(folder_of(dll), work);
  if (problem.empty()) problem = judge_end(main_thread, plugin, dll);
  main_thread.run([&] { DestroyWindow(parent); }, call_limit_ms);
  if (!problem.empty()) return failed(problem);
  return passed(std::to_string(rounds) + " rounds of two inits at once: one window thread each (2 windows), " +
                "none left after quit, the last round's work saved, nothing held, DLL unmapped; longest init " +
                ms_text(longest));
}

CheckResult two_quits_at_once(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_14", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping), a(Loop::silent), b(Loop::silent);
  const int rounds = 3;
  DWORD longest = 0;
  for (int round = 1; round <= rounds; ++round) {
    const std::string which = "round " + std::to_string(round) + ": ";
    ctx.report.step(which.substr(0, which.size() - 2));
    problem = run_on(main_thread, "init", [&] { plugin.start(); });
    if (!problem.empty()) return failed(which + problem);
    const HWND main = wait_for_main_window(plugin.parent);
    if (!main) return failed(which + "the window stored as shown is not shown");
    UserWork work;
    problem = work_window(main, 20 + 15 * round, work);
    if (!problem.empty()) return failed(which + problem);
    const auto quit = [&] { plugin.quit_anyway(); };
    if (!at_once(a, b, quit, quit, longest))
      return failed(which + "a quit did not return within " + seconds_text(call_limit_ms));
    problem = judge_quit(dll, work);
    if (!problem.empty()) return failed(which + problem);
  }
  problem = judge_end(main_thread, plugin, dll);
  if (!problem.empty()) return failed(problem);
  return passed(std::to_string(rounds) + " rounds of two quits at once: both returned (longest " +
                ms_text(longest) + "), each round's work saved, no window left, nothing held, DLL unmapped");
}

CheckResult quit_racing_init(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_15", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping), a(Loop::pumping), b(Loop::silent);
  HWND parent = nullptr;
  main_thread.run([&] { parent = make_host_window(); }, call_limit_ms);
  const int rounds = ctx.quick ? 12 : 48;
  DWORD longest = 0;
  int quit_first = 0;
  for (int round = 1; round <= rounds; ++round) {
    const std::string which = "round " + std::to_string(round) + ": ";
    ctx.report.step(which.substr(0, which.size() - 2));
    // From the same moment to well into the windows' making, and now and then
    // the quit a little ahead.
    const auto init = [&] { plugin.start_under(parent); };
    const auto quit = [&] { plugin.quit_anyway(); };
    const bool returned = round % 3 == 0
                              ? at_once(b, a, quit, init, longest, static_cast<DWORD>(ctx.random.below(20)))
                              : at_once(a, b, init, quit, longest,
                                        round % 3 == 1 ? 0 : static_cast<DWORD>(ctx.random.below(400)));
    if (!returned) return failed(which + "init or quit did not return within " + seconds_text(call_limit_ms));
    // A quit that came before init left the windows to the next one.
    if (plugin_windows_left()) ++quit_first;
    problem = run_on(main_thread, "the closing quit", [&] { plugin.quit_anyway(); });
    if (!problem.empty()) return failed(which + problem);
    if (plugin_windows_left())
      return failed(which + std::to_string(plugin_windows_left()) + " window(s) left after the closing quit");
    problem = judge_nothing_held();
    if (!problem.empty()) return failed(which + problem);
  }
  problem = settings_changed(folder_of(dll), "gui");
  if (problem.empty()) problem = judge_end(main_thread, plugin, dll);
  main_thread.run([&] { DestroyWindow(parent); }, call_limit_ms);
  if (!problem.empty()) return failed(problem);
  return passed(std::to_string(rounds) + " rounds of quit racing init (" + std::to_string(quit_first) +
                " with quit first): every call back (longest " + ms_text(longest) +
                "), nothing left after each round, settings kept, DLL unmapped");
}

CheckResult init_during_quits_wait(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_16", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping);
  HWND host = nullptr;
  main_thread.run([&] { host = make_reentering_window(); }, call_limit_ms);
  problem = run_on(main_thread, "init", [&] { plugin.start_under(host); });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(host);
  if (!main) return failed("the window stored as shown is not shown");
  UserWork work;
  problem = work_window(main, 45, work);
  if (!problem.empty()) return failed(problem);

  ctx.report.step("quit, with init re-entered while it waits");
  DWORD quit_took = 0, nested_took = 0;
  bool nested = false;
  reenter_during("DestroyWindow", host, [&] {
    const DWORD start = GetTickCount();
    plugin.start_under(host);
    nested_took = GetTickCount() - start;
    nested = true;
  });
  const bool returned = main_thread.run(
      [&] {
        const DWORD start = GetTickCount();
        plugin.quit_anyway();
        quit_took = GetTickCount() - start;
      },
      call_limit_ms);
  reenter_handler = nullptr;
  if (!returned) return failed("quit did not return within " + seconds_text(call_limit_ms));
  if (!nested) return failed("the host's message did not arrive while quit waited");
  problem = settings_not_saved(folder_of(dll), work);
  if (!problem.empty()) return failed("quit: " + problem);
  if (!wait_for_main_window(host)) return failed("the init re-entered during quit's wait showed no window");

  ctx.report.step("the last quit");
  problem = run_on(main_thread, "the last quit", [&] { plugin.quit_anyway(); });
  if (!problem.empty()) return failed(problem);
  problem = judge_end(main_thread, plugin, dll);
  main_thread.run([&] { DestroyWindow(host); }, call_limit_ms);
  if (!problem.empty()) return failed(problem);
  return passed("quit returned in " + ms_text(quit_took) + " with init re-entered during its wait (back in " +
                ms_text(nested_took) + "); quit saved, the new window came, the last quit left nothing held, "
                "DLL unmapped");
}

CheckResult quit_during_inits_wait(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_17", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping), other(Loop::silent);
  HWND host = nullptr;
  main_thread.run([&] { host = make_reentering_window(); }, call_limit_ms);

  ctx.report.step("init, with quit re-entered while it waits");
  // The handler's own objects take whatever handle values are free just then.
  HANDLE host_mutex = nullptr, host_event = nullptr;
  bool nested = false;
  DWORD init_took = 0;
  reenter_during("CreateDialogParamW", host, [&] {
    plugin.quit_anyway();
    host_mutex = CreateMutexA(nullptr, FALSE, nullptr);
    host_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    nested = true;
  });
  const bool returned = main_thread.run(
      [&] {
        const DWORD start = GetTickCount();
        plugin.start_under(host);
        init_took = GetTickCount() - start;
      },
      call_limit_ms);
  reenter_handler = nullptr;
  if (!returned) return failed("init did not return within " + seconds_text(call_limit_ms));
  if (!nested) return failed("the host's message did not arrive while init waited");
  if (!windows_gone()) return failed("the windows of an init whose quit came during its wait stayed");
  DWORD flags = 0;
  bool mutex_free = false;
  other.run(
      [&] {
        mutex_free = WaitForSingleObject(host_mutex, 0) == WAIT_OBJECT_0;
        if (mutex_free) ReleaseMutex(host_mutex);
      },
      call_limit_ms);
  if (!GetHandleInformation(host_mutex, &flags) || !GetHandleInformation(host_event, &flags))
    return failed("the host's own objects made during init's wait were closed");
  if (!mutex_free) return failed("the host's mutex made during init's wait was taken by another wait");
  problem = settings_changed(folder_of(dll), "");
  if (!problem.empty()) return failed("the settings lost a value: " + problem);

  ctx.report.step("a later init and quit");
  problem = run_on(main_thread, "the later init", [&] { plugin.start_under(host); });
  if (!problem.empty()) return failed(problem);
  if (!wait_for_main_window(host)) return failed("the later init showed no window");
  problem = run_on(main_thread, "the later quit", [&] { plugin.quit_anyway(); });
  if (!problem.empty()) return failed(problem);
  problem = judge_end(main_thread, plugin, dll);
  CloseHandle(host_mutex);
  CloseHandle(host_event);
  main_thread.run([&] { DestroyWindow(host); }, call_limit_ms);
  if (!problem.empty()) return failed(problem);
  return passed("init returned in " + ms_text(init_took) +
                " with quit re-entered during its wait; its windows closed, the host's mutex and event made "
                "meanwhile stayed the host's, the settings kept; a later init and quit worked; nothing held, "
                "DLL unmapped");
}

CheckResult parent_gone_or_no_windows(ValidateContext& ctx) {
  HostThread main_thread(Loop::pumping);
  std::string problem;
  {
    ctx.report.step("a parent window destroyed before init");
    const std::string dll = behaviour_copy(ctx, "behaviour_18_gone", true);
    PluginInstance& plugin = row_instance();
    if (!load_counted(plugin, dll, problem)) return failed(problem);
    HWND parent = nullptr;
    main_thread.run(
        [&] {
          parent = make_host_window();
          DestroyWindow(parent);
        },
        call_limit_ms);
    problem = run_on(main_thread, "init under a destroyed parent", [&] { plugin.start_under(parent); });
    if (!problem.empty()) return failed(problem);
    const HWND main = wait_for_main_window(nullptr);
    if (!main) return failed("init under a destroyed parent showed no window");
    UserWork work;
    problem = work_window(main, 55, work);
    if (!problem.empty()) return failed("under a destroyed parent: " + problem);
    problem = run_on(main_thread, "quit", [&] { plugin.quit_anyway(); });
    if (!problem.empty()) return failed(problem);
    problem = judge_quit(dll, work);
    if (problem.empty()) problem = judge_end(main_thread, plugin, dll);
    if (!problem.empty()) return failed("under a destroyed parent: " + problem);
  }

  ctx.report.step("a main window that cannot be made");
  const std::string reference_dll = behaviour_copy(ctx, "behaviour_18_reference", false);
  const std::vector<short> in = test_signal(44100, ctx.random.next());
  std::vector<short> expected, out;
  if (!process_once(reference_dll, in, expected, problem)) return failed(problem);
  const std::string dll = behaviour_copy(ctx, "behaviour_18_refused", false);
  PluginInstance& plugin = row_instance();
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  int result = -1;
  bool fed = false;
  refuse_next("CreateDialogParamW");
  problem = run_on(main_thread, "init without windows, or its blocks,", [&] {
            result = plugin.start_under(nullptr);
            fed = plugin.feed(
                in, out, [] { return player_block_frames; }, problem);
          });
  if (!problem.empty()) return failed(problem);
  if (result != 0) return failed("init without windows returned " + std::to_string(result));
  if (plugin_windows_made()) return failed("a window was made although the main window was refused");
  if (!fed) return failed(problem);
  if (out != expected) return failed("without windows the sound is not that of the stored settings");
  problem = run_on(main_thread, "configure after init without windows", [&] { plugin.configure(); });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(nullptr);
  if (!main) return failed("configure after init without windows showed no window");
  if (stored_value(folder_of(dll), "gui") != 1) return failed("configure did not store gui=1");
  UserWork work;
  problem = work_window(main, 65, work);
  if (!problem.empty()) return failed("after configure: " + problem);
  problem = run_on(main_thread, "quit", [&] { plugin.quit_anyway(); });
  if (!problem.empty()) return failed(problem);
  problem = judge_quit(dll, work);
  if (problem.empty()) problem = judge_end(main_thread, plugin, dll);
  if (!problem.empty()) return failed("after configure: " + problem);
  return passed(
      "a destroyed parent: the window shown without it, answering, saved at quit; a main window refused: init "
      "returned 0 with the stored settings' sound, configure made and showed the window, quit saved; nothing "
      "held, DLL unmapped");
}
