/*
 * Runs one host behaviour row. A BehaviourRow makes the plug-in copy and its instance, and can
 * make a host window on its pumping main thread. The row's calls then go through call, prompt_call
 * or prompt, and the first failure becomes the row's verdict. The answering window and
 * when_plugin_calls share one process-wide handler, which run_behaviour clears only when the row
 * passes.
 */
#include "tools/dsp_host/check_tools/condition_wait.h"
#include "tools/dsp_host/checks/behaviour_row.h"

#include "tools/dsp_host/instruments/object_census.h"

namespace {

constexpr UINT host_call_message = WM_APP + 7;
// Replaced by each when_plugin_calls and read by answering_proc on the window's thread.
std::function<void()> host_call_handler;

// SendMessageA from another thread blocks the sender until this procedure returns on the thread
// that made the window.
LRESULT CALLBACK answering_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == host_call_message) {
    if (host_call_handler) host_call_handler();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_answering_window() {
  // Registered once per process; a failed registration leaves 0, so the next call tries again.
  static ATOM registered = 0;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = answering_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "dsp_host_answering";
    registered = RegisterClassA(&wc);
  }
  return CreateWindowExA(0, "dsp_host_answering", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

void TimedCall::run(const std::function<void()>& call) {
  const DWORD start = GetTickCount();
  call();
  took = GetTickCount() - start;
  // took is written before InterlockedExchange sets returned.
  InterlockedExchange(&returned, 1);
}

TimedCall& timed_call() { return *new TimedCall; }

BehaviourRow::BehaviourRow(ValidateContext& ctx, const std::string& folder, bool shown)
    : ctx(ctx),
      dll(folder.empty() ? std::string() : behaviour_copy(ctx, folder, shown)),
      plugin(row_instance()) {}

void BehaviourRow::step(const std::string& name) {
  step_name = name;
  ctx.report.step(name);
}

// Only the first failure is kept, and later ones still return false; with step "init" and why
// "timed out", failure becomes "init: timed out".
bool BehaviourRow::fail(const std::string& why) {
  if (failure.empty()) failure = step_name.empty() ? why : step_name + ": " + why;
  return false;
}

bool BehaviourRow::load() {
  std::string problem;
  return load_counted(plugin, dll, problem) || fail(problem);
}

void BehaviourRow::make_host_window(HostWindow kind) {
  if (kind == HostWindow::none) return;
  // The window is made on main_thread, so that thread's pumping loop delivers its messages.
  main_thread.run([&] { host = kind == HostWindow::plain ? ::make_host_window() : make_answering_window(); },
                  call_limit_ms);
}

bool BehaviourRow::call(HostThread& thread, const std::string& what, const std::function<void()>& call,
                        DWORD limit_ms, DWORD* took) {
  // Stays 0 when the call does not return, so *took reads 0 then.
  DWORD spent = 0;
  const std::string problem = run_on(
      thread, what,
      [&] {
        const DWORD start = GetTickCount();
        call();
        spent = GetTickCount() - start;
      },
      limit_ms);
  if (took) *took = spent;
  return problem.empty() || fail(problem);
}

bool BehaviourRow::prompt_call(HostThread& thread, const std::string& what,
                               const std::function<void()>& call) {
  TimedCall& timed = timed_call();
  // call is copied into the task and timed lives on the heap, so a call that never returns can
  // outlive this frame.
  thread.begin([&timed, call] { timed.run(call); });
  wait_for({&timed});
  const bool back = prompt(what, timed);
  // A call that has not come back is left on its thread, and the row goes on.
  if (timed.returned) thread.wait(call_limit_ms);  // the thread free for its next task
  return back;
}

void BehaviourRow::wait_for(std::initializer_list<const TimedCall*> calls) {
  // One budget of hang_wait_ms covers all calls: if the first returns after 60000 ms, the next has
  // 5000 ms left and any later one none.
  const DWORD start = GetTickCount();
  for (const TimedCall* call : calls) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= hang_wait_ms) return;
    // Each look counts as progress, so that the validator sees the row alive meanwhile.
    wait_until(
        [&] {
          ctx.report.progress();
          return call->returned != 0;
        },
        hang_wait_ms - elapsed);
  }
}

bool BehaviourRow::prompt(const std::string& what, const TimedCall& call) {
  if (!call.returned) {
    timed += (timed.empty() ? "" : ", ") + what + " not back";
    return fail(what + " not back after " + seconds_text(hang_wait_ms));
  }
  timed += (timed.empty() ? "" : ", ") + what + " " + ms_text(call.took);
  // A call of exactly 1000 ms still passes; 1001 ms fails.
  if (call.took > prompt_limit_ms)
    return fail(what + " took " + ms_text(call.took) + " (back within " + seconds_text(prompt_limit_ms) +
                " expected)");
  return true;
}

void BehaviourRow::when_plugin_calls(const char* function, std::function<void()> handler) {
  host_call_handler = std::move(handler);
  const HWND window = host;
  // The handle is copied into the observer, which runs later on the plug-in's thread and blocks
  // there until the handler returns.
  observe_next_call(function, [window] { SendMessageA(window, host_call_message, 0, 0); });
}

bool BehaviourRow::shown(HWND parent, HWND& main) {
  main = wait_for_main_window(parent);
  return main || fail("the window stored as shown is not shown");
}

bool BehaviourRow::user_works(HWND main, int position) {
  const std::string problem = work_window(main, position, work);
  return problem.empty() || fail(problem);
}

bool BehaviourRow::quit_saved(HostThread& thread, const std::string& what) {
  // The saved settings are judged only when quit_anyway returned within call_limit_ms.
  if (!call(thread, what, [&] { plugin.quit_anyway(); })) return false;
  const std::string problem = judge_quit(dll, work);
  return problem.empty() || fail("after " + what + ": " + problem);
}

bool BehaviourRow::nothing_left() {
  std::string problem = judge_nothing_held();
  // When windows remain, the message gives their count instead of the census text.
  if (!problem.empty() && plugin_windows_left())
    problem = std::to_string(plugin_windows_left()) + " window(s) of the plug-in left after the last quit";
  if (!problem.empty()) return fail(problem);
  main_thread.run([&] { problem = judge_unloaded(plugin, dll); }, call_limit_ms + window_limit_ms);
  return problem.empty() || fail(problem);
}

void BehaviourRow::unload_and_go_on(const RECT& where, int seconds) {
  // The limit grows with the seconds of running: 3 seconds gives 20000 + 3000 = 23000 ms.
  main_thread.run(
      [&] {
        plugin.unload();
        go_on_running(ctx, where, seconds);
      },
      call_limit_ms + seconds * 1000);
}

CheckResult run_behaviour(ValidateContext& ctx, const HostBehaviour& behaviour) {
  // A null folder becomes an empty one, so no copy is made and load is skipped.
  BehaviourRow row(ctx, behaviour.folder ? behaviour.folder : "", behaviour.shown);
  if (behaviour.folder && !row.load()) return failed(row.problem());
  row.make_host_window(behaviour.host);
  const bool pass = behaviour.calls(row);
  // A failed row's threads may be stuck in the plug-in, its handler among them:
  // its process ends right after the line, and the host's window with it.
  if (!pass) {
    const std::string timed = row.timings().empty() ? "" : " [" + row.timings() + "]";
    return failed((row.problem().empty() ? "failed" : row.problem()) + timed);
  }
  // Only a passing row clears the handler and destroys the host window, on the thread that made
  // it.
  host_call_handler = nullptr;
  if (row.host) row.main_thread.run([&] { DestroyWindow(row.host); }, call_limit_ms);
  // Timings follow the figure after "; ", while a failure puts them in brackets.
  return passed(row.figure + (row.timings().empty() ? "" : "; " + row.timings()));
}

bool windows_gone() { return wait_until([] { return plugin_windows_left() == 0; }, window_limit_ms); }

std::string ms_text(DWORD ms) { return std::to_string(ms) + " ms"; }
