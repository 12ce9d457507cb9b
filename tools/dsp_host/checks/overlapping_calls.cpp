// Each row ends with the same verdicts: no window of the plug-in left after the
// last quit, nothing it held left held and no handle closed or waited on that
// was not its own (the object census counts kernel handles and their waits),
// the DLL unmapped after FreeLibrary, every call back within the limit.
#include "tools/dsp_host/checks/overlapping_calls.h"

#include <functional>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/checks/behaviour_row.h"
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
  // A manual-reset event that starts unset: both threads block on it, and the one SetEvent below
  // frees both together. An auto-reset event would free only one waiter.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Each thread writes only its own slot, and the slots are read only once both threads have
  // returned.
  DWORD took[2] = {0, 0};
  a.begin([&] {
    WaitForSingleObject(go, INFINITE);
    const DWORD start = GetTickCount();
    first();
    took[0] = GetTickCount() - start;
  });
  // The delay comes before this call's clock starts, so took[1] holds only the call's own time and
  // not delay_ms.
  b.begin([&] {
    WaitForSingleObject(go, INFINITE);
    if (delay_ms) Sleep(delay_ms);
    const DWORD start = GetTickCount();
    second();
    took[1] = GetTickCount() - start;
  });
  SetEvent(go);
  // If a does not return in time, b is not waited on. On false the lambdas may still be running
  // with references to go, took and the calls, so the caller must fail at once.
  const bool returned = a.wait(call_limit_ms) && b.wait(call_limit_ms);
  if (!returned) return false;  // the event stays with the threads still in their calls
  CloseHandle(go);
  // longest keeps the largest time over every call of every round: took {120, 340} with longest
  // 200 leaves 340.
  for (DWORD t : took) longest = t > longest ? t : longest;
  return true;
}

}  // namespace

// Each round lets two inits go at once on pumping threads and then quits from the main thread.
// Every round must make exactly two windows and leave none after its quit.
bool two_inits_at_once(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread a(Loop::pumping), b(Loop::pumping);
  const int rounds = row.ctx.quick ? 4 : 16;
  DWORD longest = 0;
  for (int round = 1; round <= rounds; ++round) {
    row.step("round " + std::to_string(round));
    const auto init = [&] { plugin.start_under(row.host); };
    if (!at_once(a, b, init, init, longest))
      return row.fail("an init did not return within " + seconds_text(call_limit_ms));
    const HWND main = wait_for_main_window(row.host);
    if (!main) return row.fail("no window shown after two inits at once");
    // plugin_windows_made counts every round so far. Each earlier round passed with exactly 2, so
    // subtracting 2 per round leaves this round's count: in round 3 a total of 6 gives 2.
    const long long made = plugin_windows_made() - 2 * (round - 1);
    if (made != 2)
      return row.fail(std::to_string(made) + " windows made by two inits at once; one thread makes 2");
    // Only the last round does user work, so the saved settings checked after the loop are that
    // round's work.
    if (round == rounds && !row.user_works(main, 35)) return false;
    if (!row.call(row.main_thread, "quit", [&] { plugin.quit_anyway(); })) return false;
    if (plugin_windows_left())
      return row.fail(std::to_string(plugin_windows_left()) + " window(s) left after quit");
  }
  const std::string problem = settings_not_saved(folder_of(row.dll), row.work);
  // nothing_left is asked only when the settings were found saved.
  if (!problem.empty() ? row.fail(problem) : !row.nothing_left()) return false;
  row.figure =
      std::to_string(rounds) + " rounds of two inits at once: one window thread each (2 windows), " +
      "none left after quit, the last round's work saved, nothing held, DLL unmapped; longest init " +
      ms_text(longest);
  return true;
}

bool two_quits_at_once(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  // Silent threads run no message loop, so neither quit can be served by messages pumped on its
  // own thread.
  HostThread a(Loop::silent), b(Loop::silent);
  const int rounds = 3;
  DWORD longest = 0;
  for (int round = 1; round <= rounds; ++round) {
    row.step("round " + std::to_string(round));
    HWND main = nullptr;
    if (!row.call(row.main_thread, "init", [&] { plugin.start(); }) || !row.shown(plugin.parent, main) ||
        !row.user_works(main, 20 + 15 * round))
      return false;
    const auto quit = [&] { plugin.quit_anyway(); };
    if (!at_once(a, b, quit, quit, longest))
      return row.fail("a quit did not return within " + seconds_text(call_limit_ms));
    // The quit is judged in each round, so a round whose work was not saved fails at that round.
    const std::string problem = judge_quit(row.dll, row.work);
    if (!problem.empty()) return row.fail(problem);
  }
  if (!row.nothing_left()) return false;
  row.figure = std::to_string(rounds) + " rounds of two quits at once: both returned (longest " +
               ms_text(longest) + "), each round's work saved, no window left, nothing held, DLL unmapped";
  return true;
}

// Init always runs on the pumping thread a and quit on the silent thread b. In the third case the
// arguments are swapped so that quit goes first while init still gets a.
bool quit_racing_init(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread a(Loop::pumping), b(Loop::silent);
  const int rounds = row.ctx.quick ? 12 : 48;
  DWORD longest = 0;
  int quit_first = 0;
  for (int round = 1; round <= rounds; ++round) {
    row.step("round " + std::to_string(round));
    // From the same moment to well into the windows' making, and now and then
    // the quit a little ahead.
    const auto init = [&] { plugin.start_under(row.host); };
    const auto quit = [&] { plugin.quit_anyway(); };
    RandomSource& random = row.ctx.random;
    // round % 3 picks the case: 1 lets both go at the same moment, 2 delays quit by 0 to 399 ms
    // into init, and 0 starts quit and delays init by 0 to 19 ms.
    const bool returned =
        round % 3 == 0
            ? at_once(b, a, quit, init, longest, static_cast<DWORD>(random.below(20)))
            : at_once(a, b, init, quit, longest, round % 3 == 1 ? 0 : static_cast<DWORD>(random.below(400)));
    if (!returned) return row.fail("init or quit did not return within " + seconds_text(call_limit_ms));
    // A quit that came before init left the windows to the next one.
    if (plugin_windows_left()) ++quit_first;
    // This quit from the main thread ends either outcome of the race, including windows an init
    // made after its quit had already run.
    if (!row.call(row.main_thread, "the closing quit", [&] { plugin.quit_anyway(); })) return false;
    if (plugin_windows_left())
      return row.fail(std::to_string(plugin_windows_left()) + " window(s) left after the closing quit");
    // Held objects are judged in every round, so a leak is tied to the round that made it.
    const std::string problem = judge_nothing_held();
    if (!problem.empty()) return row.fail(problem);
  }
  row.step("after the rounds");
  // No round does user work, so the stored settings are checked only once, after all the rounds.
  const std::string problem = settings_changed(folder_of(row.dll), "gui");
  if (!problem.empty() ? row.fail(problem) : !row.nothing_left()) return false;
  row.figure = std::to_string(rounds) + " rounds of quit racing init (" + std::to_string(quit_first) +
               " with quit first): every call back (longest " + ms_text(longest) +
               "), nothing left after each round, settings kept, DLL unmapped";
  return true;
}

// Quit runs on the main thread. When the plug-in calls DestroyWindow, a new init is started inside
// that quit.
bool init_during_quits_wait(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HWND main = nullptr;
  if (!row.call(row.main_thread, "init", [&] { plugin.start_under(row.host); }) ||
      !row.shown(row.host, main) || !row.user_works(main, 45))
    return false;

  row.step("quit, with init re-entered while it waits");
  DWORD quit_took = 0, nested_took = 0;
  bool nested = false;
  // The handler runs inside quit's call, so quit_took below includes nested_took.
  row.when_plugin_calls("DestroyWindow", [&] {
    const DWORD start = GetTickCount();
    plugin.start_under(row.host);
    nested_took = GetTickCount() - start;
    nested = true;
  });
  if (!row.call(
          row.main_thread, "quit", [&] { plugin.quit_anyway(); }, call_limit_ms, &quit_took))
    return false;
  if (!nested) return row.fail("the host's message did not arrive while quit waited");
  // The work from before the quit must still be saved, although an init began while quit was
  // running.
  const std::string problem = settings_not_saved(folder_of(row.dll), row.work);
  if (!problem.empty()) return row.fail(problem);
  // The nested init's window must come up afterwards, and the last quit has to close it.
  if (!wait_for_main_window(row.host))
    return row.fail("the init re-entered during quit's wait showed no window");

  row.step("the last quit");
  if (!row.call(row.main_thread, "the last quit", [&] { plugin.quit_anyway(); }) || !row.nothing_left())
    return false;
  row.figure = "quit returned in " + ms_text(quit_took) + " with init re-entered during its wait (back in " +
               ms_text(nested_took) +
               "); quit saved, the new window came, the last quit left nothing held, "
               "DLL unmapped";
  return true;
}

bool quit_during_inits_wait(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread other(Loop::silent);
  row.step("init, with quit re-entered while it waits");
  // The handler's own objects take whatever handle values are free just then.
  HANDLE host_mutex = nullptr, host_event = nullptr;
  bool nested = false;
  DWORD init_took = 0;
  // When init reaches CreateDialogParamW, quit is run inside it. The host then makes a mutex and
  // an event, which take handle values freed by that quit.
  row.when_plugin_calls("CreateDialogParamW", [&] {
    plugin.quit_anyway();
    host_mutex = CreateMutexA(nullptr, FALSE, nullptr);
    host_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    nested = true;
  });
  if (!row.call(
          row.main_thread, "init", [&] { plugin.start_under(row.host); }, call_limit_ms, &init_took))
    return false;
  if (!nested) return row.fail("the host's message did not arrive while init waited");
  // Init must not leave behind windows whose instance was quit during its own making.
  if (!windows_gone()) return row.fail("the windows of an init whose quit came during its wait stayed");
  DWORD flags = 0;
  bool mutex_free = false;
  // The mutex was made with no owner, so another thread can take it at once with a zero timeout
  // only if no wait inside the plug-in took it. Releasing it again leaves it free.
  other.run(
      [&] {
        mutex_free = WaitForSingleObject(host_mutex, 0) == WAIT_OBJECT_0;
        if (mutex_free) ReleaseMutex(host_mutex);
      },
      call_limit_ms);
  // GetHandleInformation fails on a closed handle, so both handles must still be open.
  if (!GetHandleInformation(host_mutex, &flags) || !GetHandleInformation(host_event, &flags))
    return row.fail("the host's own objects made during init's wait were closed");
  if (!mutex_free) return row.fail("the host's mutex made during init's wait was taken by another wait");
  // The quit came before any user work, so every stored value must stay as it was.
  const std::string problem = settings_changed(folder_of(row.dll), "");
  if (!problem.empty()) return row.fail("the settings lost a value: " + problem);

  row.step("a later init and quit");
  if (!row.call(row.main_thread, "the later init", [&] { plugin.start_under(row.host); })) return false;
  if (!wait_for_main_window(row.host)) return row.fail("the later init showed no window");
  if (!row.call(row.main_thread, "the later quit", [&] { plugin.quit_anyway(); })) return false;
  const bool ended = row.nothing_left();
  // The host's handles stay open through the later init and quit and are closed only after
  // nothing_left has been judged.
  CloseHandle(host_mutex);
  CloseHandle(host_event);
  if (!ended) return false;
  row.figure = "init returned in " + ms_text(init_took) +
               " with quit re-entered during its wait; its windows closed, the host's mutex and event made "
               "meanwhile stayed the host's, the settings kept; a later init and quit worked; nothing held, "
               "DLL unmapped";
  return true;
}

bool destroyed_parent(BehaviourRow& row) {
  if (!row.load()) return false;
  PluginInstance& plugin = row.plugin;
  HWND parent = nullptr;
  // The window is made and destroyed on the main thread, so init receives a handle that names no
  // window.
  row.main_thread.run(
      [&] {
        parent = make_host_window();
        DestroyWindow(parent);
      },
      call_limit_ms);
  if (!row.call(row.main_thread, "init under a destroyed parent", [&] { plugin.start_under(parent); }))
    return false;
  // With no live parent, the main window is searched for without one.
  const HWND main = wait_for_main_window(nullptr);
  if (!main) return row.fail("init under a destroyed parent showed no window");
  return row.user_works(main, 55) && row.quit_saved(row.main_thread) && row.nothing_left();
}

bool refused_main_window(BehaviourRow& row) {
  ValidateContext& ctx = row.ctx;
  // A separate copy of the DLL, run once, gives the sound of the stored settings to compare
  // against.
  const std::string reference_dll = behaviour_copy(ctx, "behaviour_18_reference", false);
  const std::vector<short> in = test_signal(44100, ctx.random.next());
  std::vector<short> expected, out;
  std::string problem;
  if (!process_once(reference_dll, in, expected, problem)) return row.fail(problem);
  if (!row.load()) return false;
  PluginInstance& plugin = row.plugin;
  int result = -1;
  bool fed = false;
  // The next CreateDialogParamW made by the plug-in is refused, so init has no main window.
  refuse_next("CreateDialogParamW");
  // Init and the blocks run in one call on the main thread, so the blocks come straight after an
  // init that made no windows.
  if (!row.call(row.main_thread, "init without windows, or its blocks,", [&] {
        result = plugin.start_under(nullptr);
        fed = plugin.feed(
            in, out, [] { return player_block_frames; }, problem);
      }))
    return false;
  if (result != 0) return row.fail("init without windows returned " + std::to_string(result));
  if (plugin_windows_made()) return row.fail("a window was made although the main window was refused");
  if (!fed) return row.fail(problem);
  // The output must match exactly, sample for sample.
  if (out != expected) return row.fail("without windows the sound is not that of the stored settings");
  if (!row.call(row.main_thread, "configure after init without windows", [&] { plugin.configure(); }))
    return false;
  const HWND main = wait_for_main_window(nullptr);
  if (!main) return row.fail("configure after init without windows showed no window");
  // Configure must store gui=1 within window_limit_ms, in addition to showing the window.
  if (!stored_soon(folder_of(row.dll), "gui", 1))
    return row.fail("configure did not store gui=1 within " + seconds_text(window_limit_ms));
  row.step("after configure");
  return row.user_works(main, 65) && row.quit_saved(row.main_thread) && row.nothing_left();
}

// Each case runs as its own row with its own folder. If either fails, its text is passed on as
// this row's failure, and the refused case runs only after the destroyed parent's case has passed.
bool parent_gone_or_no_windows(BehaviourRow& row) {
  BehaviourRow gone(row.ctx, "behaviour_18_gone", true);
  gone.step("under a destroyed parent");
  if (!destroyed_parent(gone)) return row.fail(gone.problem());
  BehaviourRow refused(row.ctx, "behaviour_18_refused", false);
  refused.step("a main window that cannot be made");
  if (!refused_main_window(refused)) return row.fail(refused.problem());
  row.figure =
      "a destroyed parent: the window shown without it, answering, saved at quit; a main window refused: "
      "init "
      "returned 0 with the stored settings' sound, configure made and showed the window, quit saved; nothing "
      "held, DLL unmapped";
  return true;
}
