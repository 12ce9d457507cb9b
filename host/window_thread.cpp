// How lifecycle calls are settled, whatever thread makes them:
// - One gate, a lock held only for the few steps that read or change its state,
//   never across a wait, a call that can send a message, or a call into the
//   loader, decides which call starts a window thread (an init or configure
//   that finds none opening or open) and which call stops it (the quit that
//   finds it opening or open). Every other call sees the state it lost to and
//   acts on that: an init has the window shown as stored, a second quit waits
//   for the same end. What a new thread needs from the loader (its reference to
//   the plug-in) is had before the lock and given back after it when unused.
// - Each thread's handles belong to its generation. The gate, the thread and
//   every call waiting on it hold a reference, and the last one let go closes
//   the handles: no handle is closed twice, or while anyone still waits on it.
// - A call waits for a window thread only when that thread can finish without
//   the caller. It does not wait, but makes its change of state and returns,
//   when it runs on a window thread itself (a host's hook or subclass inside
//   one of our messages: the thread acts on it once the message returns), when
//   the caller is inside a message sent to it by another thread (the sender
//   may be our thread, waiting for the caller's answer), and when the caller is
//   a host thread already inside one of our waits (re-entered by a message
//   delivered during the wait: the outer call is still waiting). A nested init
//   after a quit starts the next thread, which opens only once the closing one
//   has saved; a nested quit during init's wait leaves the thread to close as
//   soon as its windows are made.
// - Quit waits for "closed and saved", which the thread signals before anything
//   that needs the loader lock (unloading the accessibility libraries, its own
//   exit): a quit from a DllMain, with the loader lock held, gets its answer.
//   The thread's own reference to the plug-in keeps the code mapped until it
//   has exited. "Saved" waits for the settings writer's last save: its retries
//   end after settings_last_save_ms, but a write under way is never cut short
//   (a host that exits once quit returns would cut a shared file in half), so
//   a large shared file's last write delays quit by its own length. Should it
//   outlast the bound, quit has its answer and the thread stays (closing), the
//   writer holding a reference of its own, until it is done.
// - A new thread opens only once the closing one's last save is done, so no
//   two threads ever use the settings layer at once.
// - Every wait is bounded, a new thread's wait for its predecessor's save too.
//   A new thread that gives up on a stuck predecessor opens nothing and hands
//   the gate back to it; calls then start no thread until it has closed.
#include "host/window_thread.h"

#include <initializer_list>
#include <new>

namespace {
constexpr DWORD wait_bound_ms = window_thread_wait_bound_ms;

enum Phase { opening, open, closing };

struct Generation {
  LONG references;
  Phase phase;
  bool show_wanted;  // a configure came while the windows were being made
  bool stuck;        // a successor gave up waiting for this one to close
  DWORD thread_id;
  HANDLE thread;
  HANDLE windows_ready;  // set once the windows exist, or could not be made
  HANDLE quit_request;
  HANDLE closed;             // set once the windows are closed and the settings saved, or quit's wait is over
  HANDLE saved;              // set once the last save is done (or waited for as long as any wait)
  Generation* predecessor;   // a closing thread that must save before this one opens
  Generation* next_live;     // the window threads that have not yet ended
  HWND parent;
  HWND main;  // while open
  HMODULE self;  // the thread's own reference to the plug-in
  HINSTANCE instance;
  SettingsLocation settings;
  const WindowThreadWork* work;
};

// A host thread inside one of our waits; lives on that thread's stack.
struct Waiter {
  DWORD thread_id;
  Waiter* next;
};

struct Gate {
  Generation* current;  // the newest thread, until it ends
  Generation* live;     // every window thread not yet ended
  Waiter* waiters;
  bool started;  // from init to quit: a configure may start the thread again
  HINSTANCE instance;
  SettingsLocation settings;  // found by the latest init, for a configure's retry too
  HWND parent;
};

SRWLOCK gate_lock = SRWLOCK_INIT;
Gate gate = {};

struct Locked {
  Locked() { AcquireSRWLockExclusive(&gate_lock); }
  ~Locked() { ReleaseSRWLockExclusive(&gate_lock); }
};

WindowThreadState state_of(const Generation* g) {
  if (!g) return WindowThreadState::none;
  return g->phase == opening ? WindowThreadState::opening
         : g->phase == open  ? WindowThreadState::open
                             : WindowThreadState::closing;
}

// Whether the calling thread holds the loader lock (an init from a DllMain): a
// new thread cannot start until it is let go, so nothing may wait for one. The
// lock's place in the process environment block is the same in every Windows.
bool caller_holds_loader_lock() {
#if defined(_WIN64)
  constexpr unsigned peb_offset = 0x60, loader_lock_offset = 0x110;
#else
  constexpr unsigned peb_offset = 0x30, loader_lock_offset = 0xA0;
#endif
  const auto* teb = reinterpret_cast<const unsigned char*>(NtCurrentTeb());
  const auto* peb = *reinterpret_cast<const unsigned char* const*>(teb + peb_offset);
  if (!peb) return false;
  const auto* lock = *reinterpret_cast<RTL_CRITICAL_SECTION* const*>(peb + loader_lock_offset);
  return lock && reinterpret_cast<DWORD_PTR>(lock->OwningThread) == GetCurrentThreadId();
}

// Under the lock: whether the calling thread may wait for a window thread.
bool caller_may_wait(bool in_sent_message) {
  if (in_sent_message) return false;
  const DWORD me = GetCurrentThreadId();
  for (const Waiter* w = gate.waiters; w; w = w->next) {
    if (w->thread_id == me) return false;
  }
  for (const Generation* g = gate.live; g; g = g->next_live) {
    if (g->thread_id == me) return false;
  }
  return true;
}

void release(Generation* g) {
  if (InterlockedDecrement(&g->references) != 0) return;
  CloseHandle(g->thread);
  CloseHandle(g->windows_ready);
  CloseHandle(g->quit_request);
  CloseHandle(g->closed);
  CloseHandle(g->saved);
  delete g;
}

// A reference to the plug-in for a thread that may start; null when none.
HMODULE reference_to_plugin() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&reference_to_plugin),
                     &self);
  return self;
}

// Waits for any of the handles while delivering the messages sent to the
// calling thread: creating, activating or destroying a window owned by one of
// the caller's windows sends the caller messages, and a wait that ignored them
// would never end. Posted messages stay queued for the host's own loop.
void wait_delivering_sent_messages(const HANDLE* handles, DWORD count) {
  const DWORD started = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - started;
    if (elapsed >= wait_bound_ms) return;
    const DWORD woken = MsgWaitForMultipleObjectsEx(count, handles, wait_bound_ms - elapsed,
                                                    QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + count) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Waits for g's windows (or its close), or for its close alone, on a reference
// the caller took for this wait and that is let go here. Calls re-entered
// meanwhile find this thread listed.
void wait_for(Generation* g, bool windows) {
  Waiter me = {GetCurrentThreadId(), nullptr};
  {
    Locked held;
    me.next = gate.waiters;
    gate.waiters = &me;
  }
  // A thread the system has ended (a quit from a DllMain at process exit comes
  // after all other threads are gone) will signal nothing more.
  const HANDLE closed_gone_or_ready[] = {g->closed, g->thread, g->windows_ready};
  wait_delivering_sent_messages(closed_gone_or_ready, windows ? 3 : 2);
  {
    Locked held;
    Waiter** link = &gate.waiters;
    while (*link != &me) link = &(*link)->next;
    *link = me.next;
  }
  release(g);
}

// On a new thread with a predecessor: waits (bounded) for it to save. When it
// did not, this thread opens nothing (it closes at once), and the gate goes
// back to the stuck predecessor, so that no further thread piles up behind it.
void predecessor_saved(Generation* g) {
  Generation* predecessor = g->predecessor;
  const bool saved = WaitForSingleObject(predecessor->saved, wait_bound_ms) == WAIT_OBJECT_0;
  bool handed_back = false;
  {
    Locked held;
    g->predecessor = nullptr;
    if (!saved) {
      predecessor->stuck = true;
      g->phase = closing;
      if (gate.current == g) {
        gate.current = predecessor;  // with the gate's reference this thread held
        handed_back = true;
      }
    }
  }
  // The gate now holds the predecessor in this thread's place, or this thread
  // holds the predecessor's last reference but its own.
  release(handed_back ? g : predecessor);
}

void end_of_thread(Generation* g) {
  bool was_current = false;
  {
    Locked held;
    Generation** link = &gate.live;
    while (*link != g) link = &(*link)->next_live;
    *link = g->next_live;
    was_current = gate.current == g;
    if (was_current) gate.current = nullptr;
  }
  if (was_current) release(g);  // the gate's reference
}

DWORD WINAPI window_thread_main(void* context) {
  Generation* g = static_cast<Generation*>(context);
  const HMODULE self = g->self;
  const WindowThreadWork& work = *g->work;
  // The windows read the settings that a closing thread has yet to save.
  // Having given up on a stuck predecessor, it opens nothing: the sound keeps what it has.
  if (g->predecessor) predecessor_saved(g);
  bool quit_first;
  {
    Locked held;
    quit_first = g->phase == closing;
  }
  HWND main = nullptr;
  if (!quit_first) {
    work.prepare(g->instance, g->settings);
    main = work.open_windows(g->parent);
    if (!main) work.without_windows();
  }
  bool show = false;
  {
    Locked held;
    if (g->phase == opening) g->phase = main ? open : closing;
    if (g->phase == open) g->main = main;
    show = g->phase == open && g->show_wanted;
  }
  if (show) work.post_show(main, true);
  SetEvent(g->windows_ready);
  while (main) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &g->quit_request, INFINITE, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Quit has its answer once the last save is done, its write whole.
  bool saved = true;
  if (main) {
    work.close_windows();
    saved = work.last_save_done(wait_bound_ms);
  }
  {
    Locked held;
    g->main = nullptr;
    g->stuck = false;
  }
  SetEvent(g->closed);
  work.after_closed();
  // Until the writer is done this generation stays the gate's, closing: a
  // next one waits for it before it reads the file.
  if (!saved) work.last_save_done(wait_bound_ms);
  SetEvent(g->saved);
  end_of_thread(g);
  release(g);
  // Our own reference keeps the code mapped until this very call, even for a
  // host that unloads the plug-in without quit.
  FreeLibraryAndExitThread(self, 0);
}

// Under the lock: a new generation made current, its thread made (suspended)
// and a reference kept for the caller's wait when it will wait; null when the
// thread cannot be had, the gate left as it was. Takes over self on success.
Generation* start_generation(HMODULE self, const WindowThreadWork& work, bool show_wanted, bool will_wait) {
  if (!self) return nullptr;
  Generation* g = new (std::nothrow) Generation{};
  if (!g) return nullptr;
  g->references = will_wait ? 3 : 2;  // the gate, the thread and the waiting call
  g->phase = opening;
  g->show_wanted = show_wanted;
  g->parent = gate.parent;
  g->instance = gate.instance;
  g->settings = gate.settings;
  g->self = self;
  g->work = &work;
  g->windows_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g->quit_request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g->closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g->saved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g->windows_ready && g->quit_request && g->closed && g->saved)
    g->thread = CreateThread(nullptr, 0, window_thread_main, g, CREATE_SUSPENDED, &g->thread_id);
  if (!g->thread) {
    for (HANDLE h : {g->windows_ready, g->quit_request, g->closed, g->saved}) {
      if (h) CloseHandle(h);
    }
    delete g;
    return nullptr;
  }
  // A closing thread's gate reference passes to its successor, which waits for it.
  g->predecessor = gate.current;
  gate.current = g;
  g->next_live = gate.live;
  gate.live = g;
  return g;
}

// Under the lock, when no thread could be had: the settings this call found
// are the ones the sound will take, unless a thread still uses the settings.
void prepare_without_thread(const WindowThreadWork& work) {
  if (!gate.live) work.prepare(gate.instance, gate.settings);
}

// After the lock: the new thread runs, and the caller waits for its windows
// where it may. With no thread to be had, the settings reach the sound at once,
// and the reference to the plug-in that no thread took is given back.
void run_generation(Generation* g, HMODULE self, const WindowThreadWork& work, bool waits, bool loader_locked) {
  if (!g) {
    if (self) FreeLibrary(self);
    work.without_windows();
    return;
  }
  // The thread starts only once the loader lock is let go: the sound takes the
  // stored settings now, before it can run, and the window follows later.
  if (loader_locked && !g->predecessor) {
    work.prepare(g->instance, g->settings);
    work.without_windows();
  }
  ResumeThread(g->thread);
  if (waits) wait_for(g, true);
}
}  // namespace

WindowThreadState start_window_thread(HINSTANCE instance, const SettingsLocation& settings, HWND parent,
                                      const WindowThreadWork& work) {
  const bool in_sent_message = InSendMessage() != FALSE;
  const bool loader_locked = caller_holds_loader_lock();
  const HMODULE self = reference_to_plugin();
  Generation* g = nullptr;
  bool starts = false;
  bool waits = false;
  WindowThreadState found;
  {
    Locked held;
    gate.started = true;
    gate.instance = instance;
    gate.settings = settings;
    gate.parent = parent;
    found = state_of(gate.current);
    if (found == WindowThreadState::open) work.post_show(gate.current->main, false);
    // Opening or open, that thread serves; closing with no end in sight, no
    // further thread piles up behind it.
    starts = found == WindowThreadState::none || (found == WindowThreadState::closing && !gate.current->stuck);
    if (starts) {
      waits = caller_may_wait(in_sent_message) && !loader_locked;
      g = start_generation(self, work, false, waits);
      if (!g) prepare_without_thread(work);
    }
  }
  if (!starts) {
    if (self) FreeLibrary(self);
    return found;
  }
  run_generation(g, self, work, waits, loader_locked);
  return WindowThreadState::none;
}

void ask_window_thread_to_show(const WindowThreadWork& work) {
  const HMODULE self = reference_to_plugin();
  Generation* g = nullptr;
  bool starts = false;
  {
    Locked held;
    const WindowThreadState found = state_of(gate.current);
    if (found == WindowThreadState::opening) gate.current->show_wanted = true;
    if (found == WindowThreadState::open) work.post_show(gate.current->main, true);
    // Before init, after quit, while quit closes the windows: nothing to show.
    // After an init whose windows could not be made: another try, not waited for.
    starts = found == WindowThreadState::none && gate.started;
    if (starts) {
      g = start_generation(self, work, true, false);
      if (!g) prepare_without_thread(work);
    }
  }
  if (!starts) {
    if (self) FreeLibrary(self);
    return;
  }
  run_generation(g, self, work, false, false);
}

void stop_window_thread() {
  const bool in_sent_message = InSendMessage() != FALSE;
  Generation* g;
  {
    Locked held;
    gate.started = false;
    g = gate.current;
    if (!g) return;
    if (g->phase != closing) {
      g->phase = closing;
      SetEvent(g->quit_request);
      // A modal loop on the window thread (the system menu, a menu, a move by
      // keyboard) never looks at the request: the window's own message ends it.
      if (g->main) PostMessageW(g->main, WM_CANCELMODE, 0, 0);
    }
    if (!caller_may_wait(in_sent_message)) return;
    InterlockedIncrement(&g->references);
  }
  wait_for(g, false);
}
