// Each host behaviour reproduced with host threads of its own shape, judged by
// what the user would lose: the settings saved with a moved slider and a moved
// window, no window of the plug-in left after quit (the object census counts
// them), the window answering the pointer, the audio, and no hang or crash. Every
// wait is bounded; a row's crash or hang ends only the process it runs in.
#include "tools/dsp_host/checks/host_behaviours.h"

#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "tools/dsp_host/checks/behaviour_support.h"
#include "tools/dsp_host/check_tools/host_thread.h"
#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/plugin_window_driver.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/instruments/object_census.h"
#include "tools/dsp_host/checks/overlapping_calls.h"
#include "tools/dsp_host/checks/waits_on_the_caller.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

using Loop = HostThread::Loop;

// Runs three init, configure and quit rounds on one loaded instance, checking each time that the
// window opens where the previous quit stored it. Each round passes a different value from
// positions to user_works, so a value saved in one round cannot pass for the next round's.
bool init_quit_repeated(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  const int positions[] = {20, 40, 60};
  int expected_x = 0, expected_y = 0;
  for (int round = 0; round < 3; ++round) {
    row.step("init " + std::to_string(round + 1));
    HWND main = nullptr;
    // shown is reached only when the init call succeeded. A false from either helper ends the row
    // with no message of its own here.
    if (!row.call(row.main_thread, "init", [&] { plugin.start(); }) || !row.shown(plugin.parent, main))
      return false;
    RECT at{};
    // GetWindowRect gives screen coordinates, which are compared with the place that row.work
    // recorded.
    GetWindowRect(main, &at);
    // The first round expects 0,0. Each later round expects the left and top copied from
    // row.work.place after the previous round's quit_saved, so a quit that stored 120,80 makes the
    // next round expect the window at 120,80.
    if (at.left != expected_x || at.top != expected_y) {
      return row.fail("the window is at " + std::to_string(at.left) + "," + std::to_string(at.top) +
                      ", stored at " + std::to_string(expected_x) + "," + std::to_string(expected_y));
    }
    if (!row.call(row.main_thread, "configure", [&] { plugin.configure(); }) ||
        !row.user_works(main, positions[round]) || !row.quit_saved(row.main_thread))
      return false;
    // These are read only after quit_saved succeeded, so they hold what this round's quit was
    // judged to have stored.
    expected_x = row.work.place.left;
    expected_y = row.work.place.top;
  }
  // The unload runs on the row's main thread, bounded by call_limit_ms. Its result is not checked
  // here.
  row.main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  // plugin_windows_made covers all three rounds, so the figure reports every window the plug-in
  // made on this load.
  row.figure =
      "3 init/configure/quit rounds on one load: each window shown where the last quit stored it, "
      "each quit saved the slider and position and left none of " +
      std::to_string(plugin_windows_made()) + " windows";
  return true;
}

// Calls configure before any start, then requires that no window was made (plugin_windows_made)
// and none is found (count_main_windows). Either count being non-zero fails the row.
bool configure_before_init(BehaviourRow& row) {
  // The call runs on a fresh HostThread with Loop::silent rather than on the row's main thread.
  HostThread caller(Loop::silent);
  if (!row.call(caller, "configure before init", [&] { row.plugin.configure(); })) return false;
  const long long made = plugin_windows_made();
  const int found = count_main_windows();
  // unload is called directly on the calling thread, not through a HostThread. It comes before the
  // verdict, so the DLL is released on failure too.
  row.plugin.unload();
  if (made || found) return row.fail("configure before init made " + std::to_string(made) + " window(s)");
  row.figure = "configure before init returned and made no window; the DLL unloaded after it";
  return true;
}

// init on the pumping main thread, quit from another; the main thread waits for
// that thread pumping or not.
bool quit_from_other_thread(BehaviourRow& row, bool main_pumps) {
  // The instance must first be shown and worked, so the later quit has a slider value and a
  // position to save.
  PluginInstance& plugin = row.plugin;
  row.step("init on the main thread");
  HWND main = nullptr;
  if (!row.call(row.main_thread, "init", [&] { plugin.start(); }) || !row.shown(plugin.parent, main) ||
      !row.user_works(main, 30))
    return false;
  row.step("quit from another thread");
  HostThread quitter(Loop::silent);
  bool returned = false;
  // The whole wait runs inside main_thread.run, so whether messages are delivered is decided by
  // the main thread itself. The outer limit is 5000 ms above the quitter's own, so the inner wait
  // times out first and sets returned to false.
  row.main_thread.run(
      [&] {
        quitter.begin([&] { plugin.quit(); });
        // wait_delivering is used when main_pumps is set and plain wait otherwise; rows 3 and 4
        // differ only in this choice.
        returned = main_pumps ? quitter.wait_delivering(call_limit_ms) : quitter.wait(call_limit_ms);
      },
      call_limit_ms + 5000);
  // how stays empty in the pumping case, so the failure text and the figure name the non-pumping
  // wait only in row 4.
  const std::string how = main_pumps ? "" : " while the main thread waited without delivering messages";
  if (!returned)
    return row.fail("quit from another thread did not return within " + seconds_text(call_limit_ms) + how);
  // judge_quit checks what row.work recorded against the folder of row.dll. Any text it returns
  // fails the row.
  const std::string problem = judge_quit(row.dll, row.work);
  if (!problem.empty()) return row.fail("after quit from another thread: " + problem);
  row.step("the host goes on after unloading");
  // The place passed is the one the user's work left. The figure reads the 2 as seconds of
  // messages.
  row.unload_and_go_on(row.work.place, 2);
  row.figure = "quit from another thread" + how +
               " returned, saved the slider and position and left no window; 2 s of messages after unload";
  return true;
}

// init runs on a pumping helper thread, while configure, blocks and quit come from the row's main
// thread. The helper then ends before the DLL is unloaded.
bool init_on_helper_thread(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread helper(Loop::pumping);
  HostThread& main_thread = row.main_thread;
  row.step("init on the helper thread");
  if (!row.call(helper, "init on the helper thread", [&] { plugin.start(); })) return false;
  row.step("configure from the main thread");
  if (!row.call(main_thread, "configure from the main thread", [&] { plugin.configure(); })) return false;
  // The window is looked for under plugin.parent after configure returns. Nothing here waits for
  // it before configure.
  const HWND main = wait_for_main_window(plugin.parent);
  if (!main) return row.fail("configure from the main thread showed no window");
  if (!row.user_works(main, 40)) return false;
  row.step("blocks from the main thread");
  std::vector<short> out;
  std::string problem;
  bool fed = false;
  // feed gets a block-size callback that always returns player_block_frames. It reports through
  // fed and problem rather than through the call's own result.
  if (!row.call(main_thread, "blocks from the main thread", [&] {
        fed = plugin.feed(
            test_signal(44100, 5), out, [] { return player_block_frames; }, problem);
      }))
    return false;
  if (!fed) return row.fail(problem);
  row.step("quit from the main thread");
  if (!row.quit_saved(main_thread, "quit from the main thread")) return false;
  row.step("the helper ends, the DLL is unloaded at once");
  // The helper must end within call_limit_ms before unload_and_go_on, so the unload follows the
  // helper's end.
  if (!helper.end(call_limit_ms)) return row.fail("the helper thread did not end");
  row.unload_and_go_on(row.work.place, 2);
  row.figure =
      "window shown by configure from the main thread and answering; 1 s of blocks; quit saved the "
      "slider and position and left no window; 2 s of messages after the helper ended and the DLL "
      "was unloaded";
  return true;
}

// Everything (init, configure, blocks and quit) runs on a single Loop::silent thread.
// start_under(nullptr) gives the plug-in no parent, which is why the window is looked for under
// nullptr.
bool never_delivering_thread(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread host(Loop::silent);
  row.step("init and configure on a thread that never delivers messages");
  if (!row.call(host, "init and configure", [&] {
        plugin.start_under(nullptr);
        plugin.configure();
      }))
    return false;
  const HWND main = wait_for_main_window(nullptr);
  if (!main) return row.fail("configure showed no window");
  row.step("blocks on that thread while the user works the window");
  volatile LONG stop = 0;
  long long blocks = 0;
  // The loop reprocesses the same 4410-sample buffer in place, 441 frames at a time with 16 bits,
  // 2 channels and 44100 as the last three arguments, until stop is set. blocks counts the calls
  // for the figure.
  host.begin([&] {
    const std::vector<short> in = test_signal(4410, 9);
    std::vector<short> out = in;
    while (!stop) {
      plugin.process_block(out.data(), 441, 16, 2, 44100);
      ++blocks;
    }
  });
  // The user's work happens on this thread while the host thread is still inside process_block
  // calls.
  const bool worked = row.user_works(main, 50);
  // stop is set before worked is examined, so the block loop ends even when user_works failed. The
  // thread is therefore not left running.
  InterlockedExchange(&stop, 1);
  if (!host.wait(call_limit_ms))
    return row.fail("a block did not return within " + seconds_text(call_limit_ms));
  // worked is checked only after the host thread has returned, so a failed user_works never leaves
  // blocks running.
  if (!worked) return false;
  row.step("quit on that thread");
  if (!row.quit_saved(host)) return false;
  // unload is called from this thread, after quit_saved ran on the host thread.
  plugin.unload();
  row.figure = "window shown by configure and answering the pointer while " + std::to_string(blocks) +
               " blocks played on a thread that delivers no messages; quit saved the slider and position and "
               "left no window";
  return true;
}

// Makes the init thread wait on an event while configure is called from a third thread, then times
// configure. The event is set whether configure returned or not, so the init thread is always
// released.
bool configure_while_busy(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HostThread& main_thread = row.main_thread;
  HostThread other(Loop::silent);
  if (!row.call(main_thread, "init", [&] { plugin.start(); })) return false;
  row.step("configure from a new thread while the init thread is busy");
  // The event is manual-reset (TRUE) and starts unsignalled, so the main thread's wait ends only
  // on SetEvent or after call_limit_ms.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  main_thread.begin([&] { WaitForSingleObject(release, call_limit_ms); });
  const DWORD start = GetTickCount();
  const bool returned = other.run([&] { plugin.configure(); }, call_limit_ms);
  // Subtracting the two DWORD tick counts gives the elapsed milliseconds even when GetTickCount
  // wraps between them.
  const DWORD took = GetTickCount() - start;
  SetEvent(release);
  const bool freed = main_thread.wait(call_limit_ms);
  CloseHandle(release);
  if (!returned) {
    // freed_at is taken after SetEvent and after the main thread's wait, so the delay reported
    // counts from when the init thread was free.
    const DWORD freed_at = GetTickCount();
    // A second bounded wait tells a configure that returned late apart from one that never
    // returned.
    const bool later = other.wait(call_limit_ms);
    return row.fail(
        "configure did not return while the init thread was busy for " + seconds_text(call_limit_ms) +
        (later
             ? "; it returned " + std::to_string(GetTickCount() - freed_at) + " ms after that thread was free"
             : ", nor after that thread was free"));
  }
  if (!freed) return row.fail("the init thread stayed stuck after its busy spell");
  if (!wait_for_main_window(plugin.parent)) return row.fail("configure returned but no window appeared");
  main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  row.figure = "configure returned in " + std::to_string(took) +
               " ms while the init thread was busy; the window appeared";
  return true;
}

// Two starts are made back to back inside one call, with no quit between them. Exactly one main
// window must result.
bool init_twice(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  if (!row.call(row.main_thread, "init twice", [&] {
        plugin.start();
        plugin.start();
      }))
    return false;
  const HWND main = wait_for_main_window(plugin.parent);
  const int mains = count_main_windows();
  if (!main || mains != 1) return row.fail(std::to_string(mains) + " main windows after init twice");
  RECT place{};
  // The place is taken before quit so that unload_and_go_on can move the pointer where the window
  // stood.
  GetWindowRect(main, &place);
  if (!row.call(row.main_thread, "quit", [&] { plugin.quit(); })) return false;
  // plugin_windows_left counts windows of the plug-in that still exist. Any non-zero count fails
  // the row.
  const long long left = plugin_windows_left();
  if (left) return row.fail(std::to_string(left) + " window(s) of the plug-in left after quit");
  row.unload_and_go_on(place, 2);
  row.figure = "init twice showed one main window; quit left none; 2 s of messages after unload";
  return true;
}

// The init thread ends of itself, or is terminated, after the user's work.
bool init_thread_gone(BehaviourRow& row, bool terminated) {
  // The row is loaded here rather than by its caller, because init_thread_gone_before_quit makes a
  // fresh row for each case.
  if (!row.load()) return false;
  PluginInstance& plugin = row.plugin;
  HWND parent = nullptr;
  // The parent belongs to the main thread, not the init thread, so it survives when the init
  // thread ends or is terminated.
  row.main_thread.run([&] { parent = make_host_window(); }, call_limit_ms);
  HostThread init_thread(Loop::pumping);
  HWND main = nullptr;
  if (!row.call(init_thread, "init", [&] { plugin.start_under(parent); }) || !row.shown(parent, main) ||
      !row.user_works(main, 60))
    return false;
  // terminate is the abrupt case; end must finish within call_limit_ms. The quit that follows
  // comes from the main thread in both cases.
  if (terminated) {
    init_thread.terminate();
  } else if (!init_thread.end(call_limit_ms)) {
    return row.fail("the init thread did not end");
  }
  if (!row.call(row.main_thread, "quit", [&] { plugin.quit(); })) return false;
  // settings_not_saved compares the files in the DLL's folder with row.work. Any text it returns
  // fails the row.
  const std::string problem = settings_not_saved(folder_of(row.dll), row.work);
  if (!problem.empty()) return row.fail(problem);
  row.unload_and_go_on(row.work.place, 2);
  // The parent is destroyed on the main thread, which made it, and only after the unload.
  row.main_thread.run([&] { DestroyWindow(parent); }, call_limit_ms);
  return true;
}

bool init_thread_gone_before_quit(BehaviourRow& row) {
  // Runs the ended case first and the terminated case second, each in its own BehaviourRow with
  // its own name. The first failure returns that row's problem.
  for (bool terminated : {false, true}) {
    BehaviourRow each(row.ctx, terminated ? "behaviour_9_terminated" : "behaviour_9_ended", true);
    each.step((terminated ? "init thread terminated" : "init thread ended") + std::string(" before quit"));
    if (!init_thread_gone(each, terminated)) return row.fail(each.problem());
  }
  row.figure =
      "init thread ended, and init thread terminated, before quit: quit saved the slider and "
      "position each time; 2 s of messages after unload";
  return true;
}

// The place is read while the window exists, for the pointer moves after the window is gone.
bool unload_without_quit(BehaviourRow& row) {
  PluginInstance& plugin = row.plugin;
  HWND main = nullptr;
  if (!row.call(row.main_thread, "init", [&] { plugin.start(); }) || !row.shown(plugin.parent, main))
    return false;
  RECT place{};
  GetWindowRect(main, &place);
  row.step("the host goes on after unloading without quit");
  const int seconds = 3;
  // abandon, three seconds of go_on_running at the window's place, and then unload all run in one
  // call on the main thread. The limit adds those three seconds to call_limit_ms, so the messages
  // alone cannot use up the allowance.
  if (!row.main_thread.run(
          [&] {
            plugin.abandon();
            go_on_running(row.ctx, place, seconds);
            plugin.unload();
          },
          call_limit_ms + seconds * 1000))
    return row.fail("the host's main thread hung after the unload");
  row.figure = "unloaded without quit, then " + std::to_string(seconds) +
               " s of messages and pointer moves where the window stood: no crash";
  return true;
}

// name is used in the step and figure texts. other_thread chooses which thread makes and destroys
// the parent, and make builds the parent.
struct ParentKind {
  const char* name;
  bool other_thread;
  HWND (*make)();
};

// There are five kinds. Null and the desktop are never destroyed afterwards. The message-only
// parent is a STATIC window under HWND_MESSAGE. The last kind is made on a separate pumping
// thread.
const ParentKind parent_kinds[] = {
    {"null", false, [] { return HWND(nullptr); }},
    {"the desktop", false, [] { return GetDesktopWindow(); }},
    {"message-only", false,
     [] {
       return CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
     }},
    {"hidden and disabled", false,
     [] {
       HWND w = make_host_window();
       // EnableWindow(FALSE) disables the host window that make_host_window returns, and nothing
       // here shows it.
       EnableWindow(w, FALSE);
       return w;
     }},
    {"another thread's", true, make_host_window},
};

// owner_thread is created for every kind but is used only when kind.other_thread is set.
// parent_thread refers to whichever thread makes the parent.
bool under_parent(BehaviourRow& row, const ParentKind& kind) {
  if (!row.load()) return false;
  PluginInstance& plugin = row.plugin;
  HostThread owner_thread(Loop::pumping);
  HostThread& parent_thread = kind.other_thread ? owner_thread : row.main_thread;
  HWND parent = nullptr;
  parent_thread.run([&] { parent = kind.make(); }, call_limit_ms);
  HWND main = nullptr;
  // init always comes from the row's main thread, so for the other-thread kind the plug-in's
  // parent belongs to a different thread from the caller.
  if (!row.call(row.main_thread, "init", [&] { plugin.start_under(parent); }) || !row.shown(parent, main) ||
      !row.user_works(main, 70) || !row.quit_saved(row.main_thread))
    return false;
  row.main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  // DestroyWindow must be called on the thread that created the window, so it goes through
  // parent_thread. A null parent and the desktop are left alone.
  if (parent && parent != GetDesktopWindow())
    parent_thread.run([&] { DestroyWindow(parent); }, call_limit_ms);
  return true;
}

bool unusual_parents(BehaviourRow& row) {
  std::string names;
  int index = 0;
  for (const ParentKind& kind : parent_kinds) {
    // index numbers the rows behaviour_11_0 to behaviour_11_4, in the order of parent_kinds, so
    // each kind gets its own copy.
    BehaviourRow each(row.ctx, "behaviour_11_" + std::to_string(index++), true);
    each.step(std::string("with a parent window that is ") + kind.name);
    if (!under_parent(each, kind)) return row.fail(each.problem());
    names += std::string(names.empty() ? "" : ", ") + kind.name;
  }
  row.figure = "parent " + names + ": the window shown, answering, saved at quit, none left";
  return true;
}

// Each case's instance against a fresh one fed the same blocks in 576-frame steps.
bool blocks_around_init(BehaviourRow& row) {
  ValidateContext& ctx = row.ctx;
  // The copy is made once to obtain a folder; every case then loads a copy of its own made from
  // it.
  const std::string folder_dll = behaviour_copy(ctx, "behaviour_12", false);
  const std::string folder = folder_of(folder_dll);
  const std::vector<short> in = test_signal(2 * 44100, ctx.random.next());
  // Half the samples, rounded down to an even count, so that the split falls between sample pairs.
  // For 88200 samples this gives 44100.
  const int half = static_cast<int>(in.size() / 4) * 2;
  const std::vector<short> first(in.begin(), in.begin() + half), second(in.begin() + half, in.end());
  HostThread main_thread(Loop::pumping);
  std::string problem, wrong;
  int copy = 0;
  // Runs one case on the main thread with a started (or not) instance of a copy of its own.
  auto with_instance = [&](bool started, const std::function<void(PluginInstance&)>& work) {
    // Each case loads a differently named copy. Windows loads separately named files as separate
    // modules, so the cases share no module state.
    const std::string dll = ctx.copy_plugin(folder, "copy" + std::to_string(copy++) + ".dll");
    bool loaded = false;
    // load, start (if asked), work and unload all run on the same pumping main thread, within
    // three times call_limit_ms. A failed load leaves loaded false and problem set.
    const bool returned = main_thread.run(
        [&] {
          PluginInstance plugin;
          if (!plugin.load(dll, problem)) return;
          loaded = true;
          if (started) plugin.start();
          plugin.pump();
          work(plugin);
          plugin.pump();
          plugin.unload();
        },
        call_limit_ms * 3);
    if (!returned) problem = "a case did not end within " + seconds_text(call_limit_ms * 3);
    return returned && loaded;
  };
  // A failed feed adds its problem to wrong and does not stop the case, so later feeds and the
  // comparisons still run.
  auto feed_in = [&](PluginInstance& plugin, const std::vector<short>& part, int size,
                     std::vector<short>& out) {
    if (!plugin.feed(
            part, out, [size] { return size; }, problem))
      wrong += " (" + problem + ")";
  };
  // The references are fresh (all of in on a started instance), fresh_first and fresh_second (the
  // two halves fed in turn to one started instance), and unstarted (all of in with no start).
  std::vector<short> fresh, fresh_first, fresh_second, unstarted;
  if (!with_instance(true, [&](PluginInstance& p) { feed_in(p, in, player_block_frames, fresh); }) ||
      !with_instance(true,
                     [&](PluginInstance& p) {
                       feed_in(p, first, player_block_frames, fresh_first);
                       feed_in(p, second, player_block_frames, fresh_second);
                     }) ||
      !with_instance(false, [&](PluginInstance& p) { feed_in(p, in, player_block_frames, unstarted); }))
    return row.fail(problem);
  // wrong begins with " (" here, and substr(2) drops those two characters.
  if (!wrong.empty()) return row.fail("the fresh instances: " + wrong.substr(2));

  std::vector<short> out;
  // A case that could not run leaves out empty, which matches nothing.
  auto run_case = [&](bool started, const std::function<void(PluginInstance&)>& work) {
    out.clear();
    if (!with_instance(started, work)) wrong += ", " + problem;
  };
  ctx.report.step("blocks before init");
  run_case(false, [&](PluginInstance& p) { feed_in(p, in, player_block_frames, out); });
  if (out != unstarted) wrong += ", blocks before init differ from a fresh instance's";
  ctx.report.step("blocks after quit");
  // After quit the instance must play like a started fresh instance, not like an unstarted one.
  run_case(true, [&](PluginInstance& p) {
    p.quit();
    feed_in(p, in, player_block_frames, out);
  });
  if (out != fresh) wrong += ", blocks after quit differ from a fresh instance's";
  ctx.report.step("blocks of 1 frame");
  run_case(true, [&](PluginInstance& p) { feed_in(p, in, 1, out); });
  if (out != fresh) wrong += ", blocks of 1 frame differ from a fresh instance's";
  // 16384, 16385 and 65536 frames per block must each give the same samples as the fresh run.
  for (int size : {16384, 16385, 65536}) {
    ctx.report.step("blocks of " + std::to_string(size) + " frames");
    run_case(true, [&](PluginInstance& p) { feed_in(p, in, size, out); });
    if (out != fresh)
      wrong += ", blocks of " + std::to_string(size) + " frames differ from a fresh instance's";
  }
  ctx.report.step("32-bit float blocks");
  bool floats_untouched = false;
  std::vector<short> after_floats;
  // The first half goes in as usual. Then comes a 1000-frame stereo block of floats from -1.0 to
  // 1.0 in steps of 0.001, then the second half. out and after_floats are later compared with
  // fresh_first and fresh_second.
  run_case(true, [&](PluginInstance& p) {
    feed_in(p, first, player_block_frames, out);
    std::vector<float> floats(2 * 1000);
    for (size_t i = 0; i < floats.size(); ++i)
      floats[i] = static_cast<float>(ctx.random.below(2001) - 1000) / 1000.0f;
    const std::vector<float> original = floats;
    // The float data is passed through the short* parameter with 32 as the bit depth. The block
    // passes only if process_block returns 1000 and every float compares equal to its copy.
    const int result = p.process_block(reinterpret_cast<short*>(floats.data()), 1000, 32, 2, 44100);
    floats_untouched = result == 1000 && floats == original;
    feed_in(p, second, player_block_frames, after_floats);
  });
  if (!floats_untouched) wrong += ", a block of 32-bit floats was changed";
  // Matching both halves means the float block left the processor's state as if it had never come.
  if (out != fresh_first || after_floats != fresh_second)
    wrong += ", a block of 32-bit floats changed the processor's state";
  // Entries here begin with ", ", and substr(2) drops those two characters.
  if (!wrong.empty()) return row.fail(wrong.substr(2));
  row.figure =
      "blocks before init, after quit, of 1, 16384, 16385 and 65536 frames: the audio of a fresh "
      "instance, bit for bit; a 32-bit float block untouched and the state kept";
  return true;
}

}  // namespace

// Each row: what the host does, what it proves, its copy of the plug-in (the
// window stored shown or not) and the calls with their verdicts.
const HostBehaviour host_behaviours[host_behaviour_count] = {
    {"init/quit repeated on one load",
     "init/quit three times on one load, configure only between them: each quit saves, each init shows the "
     "window where the last quit stored it",
     "behaviour_1", true, HostWindow::none, init_quit_repeated},
    {"configure before init", "configure before any init returns at once and makes no window; unload follows",
     "behaviour_2", true, HostWindow::none, configure_before_init},
    {"quit from another thread",
     "init on the pumping main thread, quit from another: quit saves, destroys both windows and returns",
     "behaviour_3", true, HostWindow::none,
     [](BehaviourRow& row) { return quit_from_other_thread(row, true); }},
    {"quit from another thread, main thread not pumping",
     "as above while the main thread waits for that thread without delivering messages: no hang",
     "behaviour_4", true, HostWindow::none,
     [](BehaviourRow& row) { return quit_from_other_thread(row, false); }},
    {"init on a helper thread",
     "init on a helper thread with its own loop; configure, blocks and quit from the main thread, then the "
     "helper ends and the DLL is unloaded at once: the window answers after configure, quit saves, nothing "
     "runs after unload",
     "behaviour_5", false, HostWindow::none, init_on_helper_thread},
    {"one thread that never delivers messages",
     "init, configure, blocks and quit on a thread that never delivers messages: the window answers the "
     "pointer while blocks play; quit saves",
     "behaviour_6", false, HostWindow::none, never_delivering_thread},
    {"configure while the init thread is busy",
     "configure from a new thread while the init thread is busy returns before that thread is free, and the "
     "window appears",
     "behaviour_7", false, HostWindow::none, configure_while_busy},
    {"init twice", "init twice without quit: one main window, and none after quit", "behaviour_8", true,
     HostWindow::none, init_twice},
    {"init thread gone before quit",
     "the init thread ends, or is terminated, before quit: quit still saves what the user set; no crash",
     nullptr, true, HostWindow::none, init_thread_gone_before_quit},
    {"unload without quit",
     "FreeLibrary without quit, then seconds of messages and pointer moves where the window stood: no crash",
     "behaviour_10", true, HostWindow::none, unload_without_quit},
    {"unusual parent windows",
     "a null, desktop, message-only, hidden and disabled, or other thread's parent: the window is shown, "
     "answers and saves",
     nullptr, true, HostWindow::none, unusual_parents},
    {"blocks around init and of odd sizes",
     "blocks before init, after quit, of 1 frame, of 16384 frames and more: the audio of a fresh instance; "
     "32-bit float blocks come back untouched",
     nullptr, false, HostWindow::none, blocks_around_init},
    {"two inits at once",
     "two threads call init at the same moment, in rounds: one window thread (two windows) each round, none "
     "left after quit, the work saved, nothing held, the DLL unmapped",
     "behaviour_13", true, HostWindow::plain, two_inits_at_once},
    {"two quits at once",
     "two threads call quit at the same moment: both return, the work is saved, no window left, no handle "
     "closed twice",
     "behaviour_14", true, HostWindow::none, two_quits_at_once},
    {"quit racing init",
     "quit on one thread while init arrives on another, at varied moments over many rounds: every call "
     "returns, nothing is left or held after each round",
     "behaviour_15", true, HostWindow::plain, quit_racing_init},
    {"init re-entered during quit's wait",
     "a message sent to the host while quit waits makes it call init: quit returns promptly and saves, the "
     "re-entered init brings the window back, the last quit leaves nothing",
     "behaviour_16", true, HostWindow::answering, init_during_quits_wait},
    {"quit re-entered during init's wait",
     "a message sent to the host while init waits makes it call quit and make objects of its own: the "
     "windows close, the host's objects stay the host's, a later init works",
     "behaviour_17", true, HostWindow::answering, quit_during_inits_wait},
    {"a parent that is gone, windows that cannot be made",
     "a parent destroyed before init: the window shows without it; a main window refused: init returns 0 "
     "with the stored settings' sound, and configure makes the window",
     nullptr, true, HostWindow::none, parent_gone_or_no_windows},
    {"quit in a component's DllMain detach",
     "a host component frees itself and quits the plug-in in its detach, the loader lock held: quit and "
     "FreeLibrary back within 1 s, the work saved, no window or thread left, nothing held, the DLL unmapped",
     "behaviour_19", true, HostWindow::plain, quit_in_component_detach},
    {"quit in a component's DllMain detach, init 1 s later",
     "as above with an init from another thread 1 s after the detach began: every call back within 1 s, the "
     "window back, the last quit saves and leaves nothing",
     "behaviour_20", true, HostWindow::plain, quit_in_component_detach_with_init},
    {"quit and init from a hook on the plug-in's window thread",
     "a host's hook on the plug-in's window thread calls quit, then init: both and the host's message back "
     "within 1 s, the window back on a new thread, the last quit saves and leaves nothing",
     "behaviour_21", true, HostWindow::plain, quit_and_init_on_window_thread},
    {"quit in a message the plug-in's thread sent during init",
     "init on a helper thread; the host's window, sent a message by the plug-in's thread while it makes the "
     "windows, calls quit: both back within 1 s, no window left, the settings kept, nothing held",
     "behaviour_22", true, HostWindow::answering, quit_in_message_sent_during_init},
    {"configure while a hook blocks the window thread",
     "a host's hook holds the plug-in's window thread for 3 s; configure meanwhile back within 1 s, the "
     "window "
     "shown once the thread is free, quit saves with gui=1 and leaves nothing",
     "behaviour_23", false, HostWindow::plain, configure_while_window_thread_blocked},
    {"init in a component's DllMain attach",
     "a host component inits the plug-in in its attach, the loader lock held: init and LoadLibrary back "
     "within 1 s, the window shown once the lock is let go, quit saves and leaves nothing",
     "behaviour_24", true, HostWindow::plain, init_in_component_attach},
    {"quit with the system menu open",
     "the plug-in's system menu opened from the keyboard; a second init and quit back within 1 s, the "
     "menu and the windows gone, quit saves and leaves nothing",
     "behaviour_25", true, HostWindow::plain, quit_with_the_system_menu_open},
};

// ctx.variant selects the row and must be below host_behaviour_count. run_behaviour receives that
// row's callback, copy name and window setting.
CheckResult check_host_behaviour(ValidateContext& ctx) {
  return run_behaviour(ctx, host_behaviours[ctx.variant]);
}
