// One host behaviour row as the table gives it: its setup (a copy of the plug-in
// with the window stored shown or hidden, loaded with the census, and the host's
// own window), the calls a host makes and what the row expects after them. The
// runner sets up, runs the calls and turns the first step that went wrong into
// the row's FAIL.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "tools/dsp_host/check_tools/host_thread.h"
#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/checks/check_context.h"
#include "tools/dsp_host/player/plugin_instance.h"

// A call that must not wait at all and has not returned by then waits on
// something: a hang, however slow the machine.
constexpr DWORD prompt_limit_ms = 1000;
// How long a row waits for such a call to report how long it really took: longer
// than two of the plug-in's own bounded waits one after the other.
constexpr DWORD hang_wait_ms = 65000;

// The host's window made on the main thread before the calls, the parent of init.
enum class HostWindow {
  none,
  plain,      // a hidden top-level window, like a host's own
  answering,  // one whose procedure runs the row's handler when sent host_call_message
};

// A lifecycle call timed wherever it runs: a host thread, a hook, a DllMain.
struct TimedCall {
  volatile LONG returned = 0;
  DWORD took = 0;
  void run(const std::function<void()>& call);
};

// One for each call: a call that never comes back still writes to it after the
// row has ended, so it is never freed (a row runs in a process of its own).
TimedCall& timed_call();

class BehaviourRow {
 public:
  BehaviourRow(ValidateContext& ctx, const std::string& folder, bool shown);

  ValidateContext& ctx;
  const std::string dll;
  PluginInstance& plugin;
  HostThread main_thread{HostThread::Loop::pumping};
  HWND host = nullptr;  // the host's window, when the row has one
  UserWork work;
  std::string figure;  // what a passing row reports

  // Names the step in the report and in a failure.
  void step(const std::string& name);
  // Records why the row fails, after the step's name; always false.
  bool fail(const std::string& why);
  std::string problem() const { return failure; }
  // How long each call that must come back at once took.
  std::string timings() const { return timed; }

  bool load();
  void make_host_window(HostWindow kind);
  // Runs call on thread and times it: false when it has not returned within limit_ms.
  bool call(HostThread& thread, const std::string& what, const std::function<void()>& call,
            DWORD limit_ms = call_limit_ms, DWORD* took = nullptr);
  // The same for a call that must come back at once; the figure says how long it took.
  bool prompt_call(HostThread& thread, const std::string& what, const std::function<void()>& call);
  // Waits until every call has returned, or hang_wait_ms.
  void wait_for(std::initializer_list<const TimedCall*> calls);
  // A call timed elsewhere came back within prompt_limit_ms; "WHAT took N ms" in the figure.
  bool prompt(const std::string& what, const TimedCall& call);
  // While the plug-in's thread calls function (one the census counts), it sends
  // the host's window a message whose handler runs on the window's thread.
  void when_plugin_calls(const char* function, std::function<void()> handler);
  // The plug-in's main window once shown under parent.
  bool shown(HWND parent, HWND& main);
  // The user moves the pre-amp slider to position and drags the window.
  bool user_works(HWND main, int position);
  // quit on thread, then no window left and the user's work saved.
  bool quit_saved(HostThread& thread, const std::string& what = "quit");
  // No window left after the last quit, nothing held, the DLL unmapped.
  bool nothing_left();
  // Unloads on the main thread, then seconds of messages and pointer moves where
  // the window stood.
  void unload_and_go_on(const RECT& where, int seconds);

 private:
  std::string step_name, failure, timed;
};

struct HostBehaviour {
  const char* title;   // what the host does, in short
  const char* proves;  // what the plug-in must do then
  const char* folder;  // the row's copy of the plug-in; null for rows that make their own
  bool shown;          // the window stored as shown
  HostWindow host;
  bool (*calls)(BehaviourRow& row);  // the host's calls and the row's verdicts
};

CheckResult run_behaviour(ValidateContext& ctx, const HostBehaviour& behaviour);

// Waits until the plug-in has no window left; false after the window limit.
bool windows_gone();
std::string ms_text(DWORD ms);
