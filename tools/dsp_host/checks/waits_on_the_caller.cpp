/*
 * Runs host-behaviour rows in which the plug-in's init, quit or configure is called from a place
 * where a wait of the plug-in's would wait on its own caller. These places are a probe DLL's
 * DllMain attach or detach under the loader lock, a WH_CALLWNDPROC hook on the plug-in's window
 * thread, a host handler reached during init, and the system menu's modal loop. Each row wraps its
 * calls in TimedCall objects started on host threads, collects them with row.wait_for and has
 * row.prompt judge that each came back at once. A row then ends with a quit judged by judge_quit
 * and row.nothing_left. The probe component reaches this code through two globals: attach_call,
 * run by the exported component_attach_call, and detach_call, run by run_detach_call, which
 * load_component hands to the component.
 */
#include "tools/dsp_host/check_tools/condition_wait.h"
#include "tools/dsp_host/checks/waits_on_the_caller.h"

#include <functional>
#include <string>

#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/stored_settings.h"

namespace {

using Loop = HostThread::Loop;

// The probe component beside this program whose detach runs detach_call.
constexpr char component_name[] = "quitting_component.dll";
// Set by free_component_quitting just before the component is freed; while it is empty,
// run_detach_call does nothing.
std::function<void()> detach_call;
// The plain function pointer the component is given through set_detach_call; it forwards to
// detach_call so that a lambda capturing the row can run inside the detach.
void __cdecl run_detach_call() {
  if (detach_call) detach_call();
}

}  // namespace

// What the probe component calls in its DllMain attach, when set.
std::function<void()> attach_call;
// Exported with C linkage so its name is undecorated for the probe component.
// init_in_component_attach sets attach_call before loading the component and clears it afterwards.
extern "C" __declspec(dllexport) void __cdecl component_attach_call() {
  if (attach_call) attach_call();
}

namespace {

HMODULE load_component(std::string& problem) {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe);
  // Keeps the executable's folder with its trailing backslash, so "dir\dsp_host.exe" becomes
  // "dir\quitting_component.dll". With no backslash, npos + 1 wraps to 0 and only the bare
  // component name is left.
  path = path.substr(0, path.find_last_of('\\') + 1) + component_name;
  // The component's DllMain attach runs inside this call, under the loader lock.
  const HMODULE component = LoadLibraryA(path.c_str());
  using SetDetachCall = void(__cdecl*)(void(__cdecl*)());
  const auto set_call = component ? reinterpret_cast<SetDetachCall>(
                                        reinterpret_cast<void*>(GetProcAddress(component, "set_detach_call")))
                                  : nullptr;
  if (!set_call) {
    problem = std::string("cannot load the probe component ") + component_name + " beside dsp_host.exe";
    return nullptr;
  }
  // From here the component's detach calls run_detach_call.
  set_call(run_detach_call);
  return component;
}

// A host's hook on the plug-in's window thread, as a host's message hook or an
// in-process accessibility hook is: its action runs there when the host sends
// the plug-in's main window hook_message.
const UINT hook_message = RegisterWindowMessageA("dsp_host hook on the window thread");
// hook_window_thread sets this before hooking; on_window_thread runs it each time hook_message
// reaches the plug-in's main window.
std::function<void()> hook_action;

// A WH_CALLWNDPROC procedure runs on the thread that receives the sent message, before its window
// procedure. So the action runs on the plug-in's window thread while the sender waits.
LRESULT CALLBACK on_window_thread(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  // Short-circuit evaluation keeps sent from being read unless code is HC_ACTION.
  if (code == HC_ACTION && sent->message == hook_message && hook_action) hook_action();
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Hooks the thread from the host's main thread; false with the reason.
bool hook_window_thread(BehaviourRow& row, HWND main, std::function<void()> action, HHOOK& hook) {
  // The action is in place before the hook exists, so the first hooked message already runs it.
  hook_action = std::move(action);
  DWORD error = 0;
  // The hook is set from the host's main thread with no module handle, since the procedure lives
  // in this executable. GetLastError is read in the same lambda so that the code belongs to this
  // call.
  row.main_thread.run(
      [&] {
        hook = SetWindowsHookExA(WH_CALLWNDPROC, on_window_thread, nullptr,
                                 GetWindowThreadProcessId(main, nullptr));
        error = GetLastError();
      },
      call_limit_ms);
  // True when a hook was made; otherwise the result of row.fail, with the error code in its text.
  return hook || row.fail("cannot hook the plug-in's window thread (error " + std::to_string(error) + ")");
}

// Sends the hook's message from a thread of the host's.
void send_to_hook(HWND main) {
  // Gives up after hang_wait_ms and ignores the result; callers judge by their TimedCalls and by
  // whether the sending thread finished.
  SendMessageTimeoutA(main, hook_message, 0, 0, SMTO_NORMAL, hang_wait_ms, nullptr);
}

// The main window once it exists, shown or not.
HWND wait_for_any_main_window(HWND parent) {
  HWND main = nullptr;
  // The assignment inside the predicate keeps the last window found, so the result is null if none
  // appeared within window_limit_ms.
  wait_until([&] { return (main = find_plugin_windows(parent).main) != nullptr; }, window_limit_ms);
  return main;
}

// init on the main thread, the window shown and the user's work done.
bool shown_and_worked(BehaviourRow& row, int position) {
  HWND main = nullptr;
  // Each step runs only if the one before it succeeded; position is passed unchanged to
  // row.user_works.
  return row.call(row.main_thread, "init", [&] { row.plugin.start_under(row.host); }) &&
         row.shown(row.host, main) && row.user_works(main, position);
}

// quit on the main thread, back at once, leaves no window and the user's work saved.
bool last_quit_saved(BehaviourRow& row, const std::string& what) {
  // The quit's outcome is judged by judge_quit only after prompt_call has found that the call came
  // back at once.
  if (!row.prompt_call(row.main_thread, what, [&] { row.plugin.quit_anyway(); })) return false;
  const std::string problem = judge_quit(row.dll, row.work);
  return problem.empty() || row.fail(problem);
}

// The component is freed on the main thread; its detach quits the plug-in.
bool free_component_quitting(BehaviourRow& row, HostThread* init_thread) {
  std::string problem;
  HMODULE component = nullptr;
  // Loads on the main thread, the same thread that later frees the component.
  row.main_thread.run([&] { component = load_component(problem); }, call_limit_ms);
  if (!component) return row.fail(problem);
  // init stays unused when there is no init thread.
  TimedCall &quit = timed_call(), &freed = timed_call(), &init = timed_call();
  // Runs inside the component's DllMain detach, on the main thread during FreeLibrary, with the
  // loader lock held.
  detach_call = [&] { quit.run([&] { row.plugin.quit_anyway(); }); };
  // begin does not wait, so this thread can wait on all the calls together.
  row.main_thread.begin([&] { freed.run([&] { FreeLibrary(component); }); });
  if (init_thread) {
    init_thread->begin([&] {
      // Starts init a second after the free begins, as the row's step text says.
      Sleep(1000);
      init.run([&] { row.plugin.start_under(row.host); });
    });
  }
  // With no init thread, freed is listed a second time in init's place.
  row.wait_for({&quit, &freed, init_thread ? &init : &freed});
  // Each call's figure, whichever failed first.
  bool back = row.prompt("quit in the detach", quit);
  back = row.prompt("FreeLibrary of the component", freed) && back;
  if (init_thread) back = row.prompt("init 1 s later from another thread", init) && back;
  if (!back) return false;
  // detach_call captures this function's locals by reference, so it is emptied before they go out
  // of scope.
  detach_call = nullptr;
  row.main_thread.wait(call_limit_ms);  // free for its next task
  // True with no init thread. Otherwise it is true only if that thread went idle within
  // call_limit_ms, else the failure.
  return !init_thread || init_thread->wait(call_limit_ms) || row.fail("the init thread stayed busy");
}

}  // namespace

// The window is shown and worked, then the component's detach quits the plug-in. The quit must
// come back at once, save the work and leave nothing behind.
bool quit_in_component_detach(BehaviourRow& row) {
  if (!shown_and_worked(row, 25)) return false;
  row.step("a component quits the plug-in in its DllMain detach");
  if (!free_component_quitting(row, nullptr)) return false;
  const std::string problem = judge_quit(row.dll, row.work);
  if (!problem.empty()) return row.fail(problem);
  row.figure =
      "quit in a component's detach, with the loader lock held: back at once, saved, no window left; "
      "nothing held, DLL unmapped";
  return row.nothing_left();
}

bool quit_in_component_detach_with_init(BehaviourRow& row) {
  if (!shown_and_worked(row, 30)) return false;
  row.step("a component quits the plug-in in its DllMain detach, init from another thread 1 s later");
  // other is used only for the delayed init and is destroyed when this row returns.
  HostThread other(Loop::pumping);
  if (!free_component_quitting(row, &other)) return false;
  // The delayed init must bring the main window back before the last quit.
  if (!wait_for_main_window(row.host)) return row.fail("the later init showed no window");
  row.step("the last quit");
  if (!last_quit_saved(row, "the last quit")) return false;
  row.figure =
      "quit in a component's detach and an init from another thread 1 s later: both back at once, the "
      "window back, the last quit saved and left nothing held, DLL unmapped";
  return row.nothing_left();
}

bool quit_and_init_on_window_thread(BehaviourRow& row) {
  if (!shown_and_worked(row, 40)) return false;
  row.step("a hook on the plug-in's window thread calls quit, then init");
  // The main window exists here, because shown_and_worked succeeded.
  const HWND main = find_plugin_windows(row.host).main;
  TimedCall &quit = timed_call(), &init = timed_call();
  HHOOK hook = nullptr;
  const auto quit_then_init = [&] {
    quit.run([&] { row.plugin.quit_anyway(); });
    init.run([&] { row.plugin.start_under(row.host); });
  };
  // quit and init run on the plug-in's own window thread, so any wait of the plug-in's on that
  // thread would wait on itself.
  if (!hook_window_thread(row, main, quit_then_init, hook)) return false;
  HostThread sender(Loop::silent);
  // A separate sender thread makes the send, so the host's main thread stays free.
  bool back = row.prompt_call(sender, "the host's message to the window", [&] { send_to_hook(main); });
  back = row.prompt("quit in the hook", quit) && back;
  back = row.prompt("init in the hook", init) && back;
  // Unhooked before the result is checked, so a failed row leaves no hook behind.
  UnhookWindowsHookEx(hook);
  if (!back) return false;
  // The window thread ends after the hook, and the next one opens.
  wait_until([] { return plugin_windows_made() >= 4; }, window_limit_ms);
  if (!wait_for_main_window(row.host)) return row.fail("the init in the hook showed no window");
  row.step("the last quit");
  if (!last_quit_saved(row, "the last quit")) return false;
  row.figure =
      "quit and init in a hook on the plug-in's window thread: back at once, the window back, the last "
      "quit saved and left nothing held, DLL unmapped";
  return row.nothing_left();
}

bool quit_in_message_sent_during_init(BehaviourRow& row) {
  row.step("init on a helper thread; the host's window quits in a message the plug-in's thread sends it");
  TimedCall& quit = timed_call();
  // quit is started from the plug-in's own call of CreateDialogParamW, which row.when_plugin_calls
  // watches for.
  row.when_plugin_calls("CreateDialogParamW", [&] { quit.run([&] { row.plugin.quit_anyway(); }); });
  HostThread helper(Loop::pumping);
  bool back = row.prompt_call(helper, "init on the helper thread", [&] { row.plugin.start_under(row.host); });
  // quit may still be running after init came back, so it is waited for separately.
  row.wait_for({&quit});
  back = row.prompt("quit in the host's handler", quit) && back;
  if (!back) return false;
  // The windows may still be made, and closed, after both calls are back.
  if (!row.nothing_left()) return false;
  // Any change that settings_changed reports fails the row.
  const std::string problem = settings_changed(folder_of(row.dll), "");
  if (!problem.empty()) return row.fail("the settings lost a value: " + problem);
  row.figure =
      "quit in the host's handler of a message the plug-in's thread sent during init: both back at "
      "once, no window left, the settings kept, nothing held, DLL unmapped";
  return true;
}

bool configure_while_window_thread_blocked(BehaviourRow& row) {
  if (!row.call(row.main_thread, "init", [&] { row.plugin.start_under(row.host); })) return false;
  // This waits for any main window, shown or not, because the window may exist before it is shown.
  const HWND main = wait_for_any_main_window(row.host);
  if (!main) return row.fail("init made no main window");
  row.step("configure while a host's hook blocks the plug-in's window thread");
  const DWORD blocked_ms = 3000;
  // A manual-reset event, unset at first; the hook sets it, so configure is called only once the
  // window thread is inside the hook.
  HANDLE blocking = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HHOOK hook = nullptr;
  const auto block = [&] {
    SetEvent(blocking);
    Sleep(blocked_ms);
  };
  if (!hook_window_thread(row, main, block, hook)) return false;
  HostThread sender(Loop::silent);
  // The sender stays in SendMessageTimeout until the hook's sleep ends or hang_wait_ms passes.
  sender.begin([&] { send_to_hook(main); });
  if (WaitForSingleObject(blocking, window_limit_ms) != WAIT_OBJECT_0)
    return row.fail("the hook on the window thread did not run");
  // configure is called while the window thread is still blocked, and must come back at once.
  const bool back = row.prompt_call(row.main_thread, "configure", [&] { row.plugin.configure(); });
  // The sender finishing within hang_wait_ms shows that the window thread was freed.
  const bool unblocked = sender.wait(hang_wait_ms);
  UnhookWindowsHookEx(hook);
  if (!back) return false;
  if (!unblocked) return row.fail("the window thread stayed blocked after the hook");
  CloseHandle(blocking);
  HWND shown = nullptr;
  // Once freed, the window must show and take the user's work at position 50.
  if (!row.shown(row.host, shown) || !row.user_works(shown, 50)) return false;
  row.step("quit");
  if (!last_quit_saved(row, "quit")) return false;
  if (stored_value(folder_of(row.dll), "gui") != 1) return row.fail("configure's gui=1 was not kept");
  row.figure =
      "configure while a hook blocked the window thread for " + seconds_text(blocked_ms) +
      ": back at once, the window shown once free, quit saved with gui=1, nothing held, DLL unmapped";
  return row.nothing_left();
}

bool init_in_component_attach(BehaviourRow& row) {
  row.step("a component inits the plug-in in its DllMain attach");
  std::string problem;
  HMODULE component = nullptr;
  TimedCall &init = timed_call(), &loaded = timed_call();
  // Runs on the main thread inside LoadLibrary, while the loader lock is held.
  attach_call = [&] { init.run([&] { row.plugin.start_under(row.host); }); };
  // loaded times the whole LoadLibrary, the attach included.
  row.main_thread.begin([&] { loaded.run([&] { component = load_component(problem); }); });
  row.wait_for({&init, &loaded});
  bool back = row.prompt("init in the attach", init);
  back = row.prompt("LoadLibrary of the component", loaded) && back;
  attach_call = nullptr;
  if (!back) return false;
  // The main thread goes idle before component, which its task wrote, is read.
  row.main_thread.wait(call_limit_ms);
  if (!component) return row.fail(problem);
  HWND main = nullptr;
  // The window is expected only after LoadLibrary returned and let go of the loader lock.
  if (!row.shown(row.host, main)) return row.fail("no window once the loader lock was let go");
  if (!row.user_works(main, 35)) return false;
  row.step("the last quit");
  if (!last_quit_saved(row, "the last quit")) return false;
  // The component is freed only after the last quit was judged.
  row.main_thread.run([&] { FreeLibrary(component); }, call_limit_ms);
  row.figure =
      "init in a component's attach, with the loader lock held: back at once, the window shown once the "
      "lock was let go, quit saved and left nothing held, DLL unmapped";
  return row.nothing_left();
}

bool quit_with_the_system_menu_open(BehaviourRow& row) {
  if (!shown_and_worked(row, 45)) return false;
  const HWND main = find_plugin_windows(row.host).main;
  row.step("the system menu opened from the keyboard (Alt+Space)");
  // SC_KEYMENU with a space character is the keyboard form of opening the system menu. It is
  // posted, so this thread does not wait for the menu's modal loop.
  PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  const auto menu_open = [&] {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GUI_INMENUMODE is set while the window thread is in a menu's modal loop.
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) && (info.flags & GUI_INMENUMODE);
  };
  if (!wait_until(menu_open, window_limit_ms)) return row.fail("the system menu did not open");
  // The second init comes while the menu's modal loop still runs on the window thread.
  if (!row.prompt_call(row.main_thread, "a second init", [&] { row.plugin.start_under(row.host); })) return false;
  if (!last_quit_saved(row, "quit")) return false;
  row.figure =
      "the system menu open on the plug-in's window thread: a second init and quit back at once, the menu "
      "and the windows gone, saved, nothing held, DLL unmapped";
  return row.nothing_left();
}
