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
#include "tools/dsp_host/checks/checks.h"

const HostBehaviour host_behaviours[host_behaviour_count] = {
    {"init/quit repeated on one load",
     "init/quit three times on one load, configure only between them: each quit saves, each init shows the "
     "window where the last quit stored it"},
    {"configure before init",
     "configure before any init returns at once and makes no window; unload follows"},
    {"quit from another thread",
     "init on the pumping main thread, quit from another: quit saves, destroys both windows and returns"},
    {"quit from another thread, main thread not pumping",
     "as above while the main thread waits for that thread without delivering messages: no hang"},
    {"init on a helper thread",
     "init on a helper thread with its own loop; configure, blocks and quit from the main thread, then the "
     "helper ends and the DLL is unloaded at once: the window answers after configure, quit saves, nothing "
     "runs after unload"},
    {"one thread that never delivers messages",
     "init, configure, blocks and quit on a thread that never delivers messages: the window answers the "
     "pointer while blocks play; quit saves"},
    {"configure while the init thread is busy",
     "configure from a new thread while the init thread is busy returns before that thread is free, and the "
     "window appears"},
    {"init twice", "init twice without quit: one main window, and none after quit"},
    {"init thread gone before quit",
     "the init thread ends, or is terminated, before quit: quit still saves what the user set; no crash"},
    {"unload without quit",
     "FreeLibrary without quit, then seconds of messages and pointer moves where the window stood: no crash"},
    {"unusual parent windows",
     "a null, desktop, message-only, hidden and disabled, or other thread's parent: the window is shown, "
     "answers and saves"},
    {"blocks around init and of odd sizes",
     "blocks before init, after quit, of 1 frame, of 16384 frames and more: the audio of a fresh instance; "
     "32-bit float blocks come back untouched"},
    {"two inits at once",
     "two threads call init at the same moment, in rounds: one window thread (two windows) each round, none "
     "left after quit, the work saved, nothing held, the DLL unmapped"},
    {"two quits at once",
     "two threads call quit at the same moment: both return, the work is saved, no window left, no handle "
     "closed twice"},
    {"quit racing init",
     "quit on one thread while init arrives on another, at varied moments over many rounds: every call "
     "returns, nothing is left or held after each round"},
    {"init re-entered during quit's wait",
     "a message sent to the host while quit waits makes it call init: quit returns promptly and saves, the "
     "re-entered init brings the window back, the last quit leaves nothing"},
    {"quit re-entered during init's wait",
     "a message sent to the host while init waits makes it call quit and make objects of its own: the "
     "windows close, the host's objects stay the host's, a later init works"},
    {"a parent that is gone, windows that cannot be made",
     "a parent destroyed before init: the window shows without it; a main window refused: init returns 0 "
     "with the stored settings' sound, and configure makes the window"},
};

namespace {

using Loop = HostThread::Loop;

CheckResult init_quit_repeated(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_1", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping);
  const int positions[] = {20, 40, 60};
  int expected_x = 0, expected_y = 0;
  for (int round = 0; round < 3; ++round) {
    const std::string which = "init " + std::to_string(round + 1) + ": ";
    ctx.report.step(which.substr(0, which.size() - 2));
    problem = run_on(main_thread, "init", [&] { plugin.start(); });
    if (!problem.empty()) return failed(which + problem);
    const HWND main = wait_for_main_window(plugin.parent);
    if (!main) return failed(which + "the window stored as shown is not shown");
    RECT at{};
    GetWindowRect(main, &at);
    if (at.left != expected_x || at.top != expected_y) {
      return failed(which + "the window is at " + std::to_string(at.left) + "," + std::to_string(at.top) +
                    ", stored at " + std::to_string(expected_x) + "," + std::to_string(expected_y));
    }
    problem = run_on(main_thread, "configure", [&] { plugin.configure(); });
    if (!problem.empty()) return failed(which + problem);
    UserWork work;
    problem = work_window(main, positions[round], work);
    if (!problem.empty()) return failed(which + problem);
    problem = run_on(main_thread, "quit", [&] { plugin.quit(); });
    if (!problem.empty()) return failed(which + problem);
    problem = judge_quit(dll, work);
    if (!problem.empty()) return failed(which + problem);
    expected_x = work.place.left;
    expected_y = work.place.top;
  }
  main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  return passed(
      "3 init/configure/quit rounds on one load: each window shown where the last quit stored it, "
      "each quit saved the slider and position and left none of " +
      std::to_string(plugin_windows_made()) + " windows");
}

CheckResult configure_before_init(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_2", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread caller(Loop::silent);
  problem = run_on(caller, "configure before init", [&] { plugin.configure(); });
  if (!problem.empty()) return failed(problem);
  const long long made = plugin_windows_made();
  const int found = count_main_windows();
  plugin.unload();
  if (made || found) return failed("configure before init made " + std::to_string(made) + " window(s)");
  return passed("configure before init returned and made no window; the DLL unloaded after it");
}

// init on the pumping main thread, quit from another; the main thread waits for
// that thread pumping or not.
CheckResult quit_from_other_thread(ValidateContext& ctx, bool main_pumps) {
  const std::string dll = behaviour_copy(ctx, main_pumps ? "behaviour_3" : "behaviour_4", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping);
  ctx.report.step("init on the main thread");
  problem = run_on(main_thread, "init", [&] { plugin.start(); });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(plugin.parent);
  if (!main) return failed("the window stored as shown is not shown");
  UserWork work;
  problem = work_window(main, 30, work);
  if (!problem.empty()) return failed(problem);
  ctx.report.step("quit from another thread");
  HostThread quitter(Loop::silent);
  bool returned = false;
  main_thread.run(
      [&] {
        quitter.begin([&] { plugin.quit(); });
        returned = main_pumps ? quitter.wait_delivering(call_limit_ms) : quitter.wait(call_limit_ms);
      },
      call_limit_ms + 5000);
  if (!returned) {
    return failed(std::string("quit from another thread did not return within ") +
                  seconds_text(call_limit_ms) +
                  (main_pumps ? "" : " while the main thread waited without delivering messages"));
  }
  problem = judge_quit(dll, work);
  if (!problem.empty()) return failed("after quit from another thread: " + problem);
  ctx.report.step("the host goes on after unloading");
  main_thread.run(
      [&] {
        plugin.unload();
        go_on_running(ctx, work.place, 2);
      },
      call_limit_ms);
  return passed(std::string("quit from another thread") +
                (main_pumps ? "" : " while the main thread waited without delivering messages") +
                " returned, saved the slider and position and left no window; 2 s of messages after unload");
}

CheckResult init_on_helper_thread(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_5", false);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread helper(Loop::pumping), main_thread(Loop::pumping);
  ctx.report.step("init on the helper thread");
  problem = run_on(helper, "init on the helper thread", [&] { plugin.start(); });
  if (!problem.empty()) return failed(problem);
  ctx.report.step("configure from the main thread");
  problem = run_on(main_thread, "configure from the main thread", [&] { plugin.configure(); });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(plugin.parent);
  if (!main) return failed("configure from the main thread showed no window");
  UserWork work;
  problem = work_window(main, 40, work);
  if (!problem.empty()) return failed("after configure from the main thread: " + problem);
  ctx.report.step("blocks from the main thread");
  std::vector<short> out;
  bool fed = false;
  problem = run_on(main_thread, "blocks from the main thread", [&] {
            fed = plugin.feed(
                test_signal(44100, 5), out, [] { return player_block_frames; }, problem);
          });
  if (!problem.empty()) return failed(problem);
  if (!fed) return failed(problem);
  ctx.report.step("quit from the main thread");
  problem = run_on(main_thread, "quit from the main thread", [&] { plugin.quit(); });
  if (!problem.empty()) return failed(problem);
  problem = judge_quit(dll, work);
  if (!problem.empty()) return failed("after quit from the main thread: " + problem);
  ctx.report.step("the helper ends, the DLL is unloaded at once");
  if (!helper.end(call_limit_ms)) return failed("the helper thread did not end");
  main_thread.run(
      [&] {
        plugin.unload();
        go_on_running(ctx, work.place, 2);
      },
      call_limit_ms);
  return passed(
      "window shown by configure from the main thread and answering; 1 s of blocks; quit saved the "
      "slider and position and left no window; 2 s of messages after the helper ended and the DLL "
      "was unloaded");
}

CheckResult never_delivering_thread(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_6", false);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread host(Loop::silent);
  ctx.report.step("init and configure on a thread that never delivers messages");
  problem = run_on(host, "init and configure", [&] {
            plugin.start_under(nullptr);
            plugin.configure();
          });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(nullptr);
  if (!main) return failed("configure showed no window");
  ctx.report.step("blocks on that thread while the user works the window");
  volatile LONG stop = 0;
  long long blocks = 0;
  host.begin([&] {
    const std::vector<short> in = test_signal(4410, 9);
    std::vector<short> out = in;
    while (!stop) {
      plugin.process_block(out.data(), 441, 16, 2, 44100);
      ++blocks;
    }
  });
  UserWork work;
  problem = work_window(main, 50, work);
  InterlockedExchange(&stop, 1);
  if (!host.wait(call_limit_ms))
    return failed("a block did not return within " + seconds_text(call_limit_ms));
  if (!problem.empty()) return failed("while blocks played: " + problem);
  ctx.report.step("quit on that thread");
  problem = run_on(host, "quit", [&] { plugin.quit(); });
  if (!problem.empty()) return failed(problem);
  problem = judge_quit(dll, work);
  if (!problem.empty()) return failed(problem);
  plugin.unload();
  return passed(
      "window shown by configure and answering the pointer while " + std::to_string(blocks) +
      " blocks played on a thread that delivers no messages; quit saved the slider and position and "
      "left no window");
}

CheckResult configure_while_busy(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_7", false);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping), other(Loop::silent);
  problem = run_on(main_thread, "init", [&] { plugin.start(); });
  if (!problem.empty()) return failed(problem);
  ctx.report.step("configure from a new thread while the init thread is busy");
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  main_thread.begin([&] { WaitForSingleObject(release, call_limit_ms); });
  const DWORD start = GetTickCount();
  const bool returned = other.run([&] { plugin.configure(); }, call_limit_ms);
  const DWORD took = GetTickCount() - start;
  SetEvent(release);
  const bool freed = main_thread.wait(call_limit_ms);
  CloseHandle(release);
  if (!returned) {
    const DWORD freed_at = GetTickCount();
    const bool later = other.wait(call_limit_ms);
    return failed(
        "configure did not return while the init thread was busy for " + seconds_text(call_limit_ms) +
        (later
             ? "; it returned " + std::to_string(GetTickCount() - freed_at) + " ms after that thread was free"
             : ", nor after that thread was free"));
  }
  if (!freed) return failed("the init thread stayed stuck after its busy spell");
  const HWND main = wait_for_main_window(plugin.parent);
  if (!main) return failed("configure returned but no window appeared");
  main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  return passed("configure returned in " + std::to_string(took) +
                " ms while the init thread was busy; the window appeared");
}

CheckResult init_twice(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_8", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping);
  problem = run_on(main_thread, "init twice", [&] {
            plugin.start();
            plugin.start();
          });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(plugin.parent);
  const int mains = count_main_windows();
  if (!main || mains != 1) return failed(std::to_string(mains) + " main windows after init twice");
  RECT place{};
  GetWindowRect(main, &place);
  problem = run_on(main_thread, "quit", [&] { plugin.quit(); });
  if (!problem.empty()) return failed(problem);
  const long long left = plugin_windows_left();
  if (left) return failed(std::to_string(left) + " window(s) of the plug-in left after quit");
  main_thread.run(
      [&] {
        plugin.unload();
        go_on_running(ctx, place, 2);
      },
      call_limit_ms);
  return passed("init twice showed one main window; quit left none; 2 s of messages after unload");
}

// The init thread ends of itself, or is terminated, after the user's work.
std::string init_thread_gone(ValidateContext& ctx, bool terminated) {
  const std::string dll =
      behaviour_copy(ctx, terminated ? "behaviour_9_terminated" : "behaviour_9_ended", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return problem;
  HostThread main_thread(Loop::pumping);
  HWND parent = nullptr;
  main_thread.run([&] { parent = make_host_window(); }, call_limit_ms);
  HostThread init_thread(Loop::pumping);
  problem = run_on(init_thread, "init", [&] { plugin.start_under(parent); });
  if (!problem.empty()) return problem;
  const HWND main = wait_for_main_window(parent);
  if (!main) return "the window stored as shown is not shown";
  UserWork work;
  problem = work_window(main, 60, work);
  if (!problem.empty()) return problem;
  if (terminated) {
    init_thread.terminate();
  } else if (!init_thread.end(call_limit_ms)) {
    return "the init thread did not end";
  }
  problem = run_on(main_thread, "quit", [&] { plugin.quit(); });
  if (!problem.empty()) return problem;
  problem = settings_not_saved(folder_of(dll), work);
  if (!problem.empty()) return problem;
  main_thread.run(
      [&] {
        plugin.unload();
        go_on_running(ctx, work.place, 2);
        DestroyWindow(parent);
      },
      call_limit_ms);
  return std::string();
}

CheckResult init_thread_gone_before_quit(ValidateContext& ctx) {
  for (bool terminated : {false, true}) {
    const std::string how = terminated ? "init thread terminated" : "init thread ended";
    ctx.report.step(how);
    const std::string problem = init_thread_gone(ctx, terminated);
    if (!problem.empty()) return failed(how + " before quit: " + problem);
  }
  return passed(
      "init thread ended, and init thread terminated, before quit: quit saved the slider and "
      "position each time; 2 s of messages after unload");
}

CheckResult unload_without_quit(ValidateContext& ctx) {
  const std::string dll = behaviour_copy(ctx, "behaviour_10", true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return failed(problem);
  HostThread main_thread(Loop::pumping);
  problem = run_on(main_thread, "init", [&] { plugin.start(); });
  if (!problem.empty()) return failed(problem);
  const HWND main = wait_for_main_window(plugin.parent);
  if (!main) return failed("the window stored as shown is not shown");
  RECT place{};
  GetWindowRect(main, &place);
  ctx.report.step("the host goes on after unloading without quit");
  const int seconds = 3;
  if (!main_thread.run(
          [&] {
            plugin.abandon();
            go_on_running(ctx, place, seconds);
            plugin.unload();
          },
          call_limit_ms + seconds * 1000))
    return failed("the host's main thread hung after the unload");
  return passed("unloaded without quit, then " + std::to_string(seconds) +
                " s of messages and pointer moves where the window stood: no crash");
}

struct ParentKind {
  const char* name;
  bool other_thread;
  HWND (*make)();
};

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
       EnableWindow(w, FALSE);
       return w;
     }},
    {"another thread's", true, make_host_window},
};

std::string under_parent(ValidateContext& ctx, int index, const ParentKind& kind) {
  const std::string dll = behaviour_copy(ctx, "behaviour_11_" + std::to_string(index), true);
  PluginInstance& plugin = row_instance();
  std::string problem;
  if (!load_counted(plugin, dll, problem)) return problem;
  HostThread main_thread(Loop::pumping), owner_thread(Loop::pumping);
  HWND parent = nullptr;
  (kind.other_thread ? owner_thread : main_thread).run([&] { parent = kind.make(); }, call_limit_ms);
  problem = run_on(main_thread, "init", [&] { plugin.start_under(parent); });
  if (!problem.empty()) return problem;
  const HWND main = wait_for_main_window(parent);
  if (!main) return "the window stored as shown is not shown";
  UserWork work;
  problem = work_window(main, 70, work);
  if (!problem.empty()) return problem;
  problem = run_on(main_thread, "quit", [&] { plugin.quit(); });
  if (!problem.empty()) return problem;
  problem = judge_quit(dll, work);
  if (!problem.empty()) return problem;
  main_thread.run([&] { plugin.unload(); }, call_limit_ms);
  if (parent && parent != GetDesktopWindow())
    (kind.other_thread ? owner_thread : main_thread).run([&] { DestroyWindow(parent); }, call_limit_ms);
  return std::string();
}

CheckResult unusual_parents(ValidateContext& ctx) {
  std::string names;
  int index = 0;
  for (const ParentKind& kind : parent_kinds) {
    ctx.report.step(std::string("a parent window that is ") + kind.name);
    const std::string problem = under_parent(ctx, index++, kind);
    if (!problem.empty())
      return failed(std::string("with a parent window that is ") + kind.name + ": " + problem);
    names += std::string(names.empty() ? "" : ", ") + kind.name;
  }
  return passed("parent " + names + ": the window shown, answering, saved at quit, none left");
}

// Each case's instance against a fresh one fed the same blocks in 576-frame steps.
CheckResult blocks_around_init(ValidateContext& ctx) {
  const std::string folder_dll = behaviour_copy(ctx, "behaviour_12", false);
  const std::string folder = folder_of(folder_dll);
  const std::vector<short> in = test_signal(2 * 44100, ctx.random.next());
  const int half = static_cast<int>(in.size() / 4) * 2;
  const std::vector<short> first(in.begin(), in.begin() + half), second(in.begin() + half, in.end());
  HostThread main_thread(Loop::pumping);
  std::string problem, wrong;
  int copy = 0;
  // Runs one case on the main thread with a started (or not) instance of a copy of its own.
  auto with_instance = [&](bool started, const std::function<void(PluginInstance&)>& work) {
    const std::string dll = ctx.copy_plugin(folder, "copy" + std::to_string(copy++) + ".dll");
    bool loaded = false;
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
  auto feed_in = [&](PluginInstance& plugin, const std::vector<short>& part, int size,
                     std::vector<short>& out) {
    if (!plugin.feed(
            part, out, [size] { return size; }, problem))
      wrong += " (" + problem + ")";
  };
  std::vector<short> fresh, fresh_first, fresh_second, unstarted;
  if (!with_instance(true, [&](PluginInstance& p) { feed_in(p, in, player_block_frames, fresh); }) ||
      !with_instance(true,
                     [&](PluginInstance& p) {
                       feed_in(p, first, player_block_frames, fresh_first);
                       feed_in(p, second, player_block_frames, fresh_second);
                     }) ||
      !with_instance(false, [&](PluginInstance& p) { feed_in(p, in, player_block_frames, unstarted); }))
    return failed(problem);
  if (!wrong.empty()) return failed("the fresh instances: " + wrong.substr(2));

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
  run_case(true, [&](PluginInstance& p) {
    p.quit();
    feed_in(p, in, player_block_frames, out);
  });
  if (out != fresh) wrong += ", blocks after quit differ from a fresh instance's";
  ctx.report.step("blocks of 1 frame");
  run_case(true, [&](PluginInstance& p) { feed_in(p, in, 1, out); });
  if (out != fresh) wrong += ", blocks of 1 frame differ from a fresh instance's";
  for (int size : {16384, 16385, 65536}) {
    ctx.report.step("blocks of " + std::to_string(size) + " frames");
    run_case(true, [&](PluginInstance& p) { feed_in(p, in, size, out); });
    if (out != fresh)
      wrong += ", blocks of " + std::to_string(size) + " frames differ from a fresh instance's";
  }
  ctx.report.step("32-bit float blocks");
  bool floats_untouched = false;
  std::vector<short> after_floats;
  run_case(true, [&](PluginInstance& p) {
    feed_in(p, first, player_block_frames, out);
    std::vector<float> floats(2 * 1000);
    for (size_t i = 0; i < floats.size(); ++i)
      floats[i] = static_cast<float>(ctx.random.below(2001) - 1000) / 1000.0f;
    const std::vector<float> original = floats;
    const int result = p.process_block(reinterpret_cast<short*>(floats.data()), 1000, 32, 2, 44100);
    floats_untouched = result == 1000 && floats == original;
    feed_in(p, second, player_block_frames, after_floats);
  });
  if (!floats_untouched) wrong += ", a block of 32-bit floats was changed";
  if (out != fresh_first || after_floats != fresh_second)
    wrong += ", a block of 32-bit floats changed the processor's state";
  if (!wrong.empty()) return failed(wrong.substr(2));
  return passed(
      "blocks before init, after quit, of 1, 16384, 16385 and 65536 frames: the audio of a fresh "
      "instance, bit for bit; a 32-bit float block untouched and the state kept");
}

}  // namespace

CheckResult check_host_behaviour(ValidateContext& ctx) {
  switch (ctx.variant + 1) {
    case 1:
      return init_quit_repeated(ctx);
    case 2:
      return configure_before_init(ctx);
    case 3:
      return quit_from_other_thread(ctx, true);
    case 4:
      return quit_from_other_thread(ctx, false);
    case 5:
      return init_on_helper_thread(ctx);
    case 6:
      return never_delivering_thread(ctx);
    case 7:
      return configure_while_busy(ctx);
    case 8:
      return init_twice(ctx);
    case 9:
      return init_thread_gone_before_quit(ctx);
    case 10:
      return unload_without_quit(ctx);
    case 11:
      return unusual_parents(ctx);
    case 12:
      return blocks_around_init(ctx);
    case 13:
      return two_inits_at_once(ctx);
    case 14:
      return two_quits_at_once(ctx);
    case 15:
      return quit_racing_init(ctx);
    case 16:
      return init_during_quits_wait(ctx);
    case 17:
      return quit_during_inits_wait(ctx);
    default:
      return parent_gone_or_no_windows(ctx);
  }
}
