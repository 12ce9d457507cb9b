// How overlapping and re-entered lifecycle calls are settled:
// - One gate, a lock held only for the few steps that read or change its state,
//   never across a wait or a call that can send a message, decides which call
//   starts a window thread (an init or configure that finds none opening or
//   open) and which call stops it (the quit that finds it opening or open).
//   Every other call sees the state it lost to and acts on that: an init shows
//   the window as stored, a second quit waits for the same end.
// - Each thread's handles belong to its generation. The gate, the thread and
//   every call waiting on it hold a reference, and the last one let go closes
//   the handles: no handle is closed twice, or while anyone still waits on it.
// - A call that arrives on a host thread while that thread is inside one of our
//   waits (a message delivered during the wait re-entered the host) makes its
//   change of state at once and does not wait: the outer call is still waiting,
//   and a nested wait would wait on what the outer call holds. A nested init
//   after a quit starts the next thread, which opens only once the closing one
//   has ended; a nested quit during init's wait leaves the thread to close as
//   soon as its windows are made.
#include "host/window_thread.h"

#include <new>

namespace {
constexpr DWORD wait_bound_ms = window_thread_wait_bound_ms;

enum Phase { opening, open, closing };

struct Generation {
  LONG references;
  Phase phase;
  bool show_wanted;  // a configure came while the windows were being made
  HANDLE thread;
  HANDLE windows_ready;  // set once the windows exist, or could not be made
  HANDLE quit_request;
  Generation* predecessor;  // a closing thread that must end, and save, before this one opens
  HWND parent;
  HMODULE self;  // the thread's own reference to the plug-in
  const WindowThreadWork* work;
};

// A host thread inside one of our waits; lives on that thread's stack.
struct Waiter {
  DWORD thread_id;
  Waiter* next;
};

struct Gate {
  Generation* current;  // the newest thread, until it ends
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

// Under the lock: whether this thread is already inside one of our waits.
bool called_from_a_wait() {
  const DWORD me = GetCurrentThreadId();
  for (const Waiter* w = gate.waiters; w; w = w->next) {
    if (w->thread_id == me) return true;
  }
  return false;
}

void release(Generation* g) {
  if (InterlockedDecrement(&g->references) != 0) return;
  CloseHandle(g->thread);
  CloseHandle(g->windows_ready);
  CloseHandle(g->quit_request);
  delete g;
}

// Waits for any of the handles while delivering the messages sent to the
// calling thread: creating, activating or destroying a window owned by one of
// the caller's windows sends the caller messages, and a wait that ignored them
// would never end. Posted messages stay queued for the host's own loop.
bool wait_delivering_sent_messages(const HANDLE* handles, DWORD count) {
  const DWORD started = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - started;
    if (elapsed >= wait_bound_ms) return false;
    const DWORD woken = MsgWaitForMultipleObjectsEx(count, handles, wait_bound_ms - elapsed,
                                                    QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woken < WAIT_OBJECT_0 + count) return true;
    if (woken != WAIT_OBJECT_0 + count) return false;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Waits for g's windows or its end, on a reference the caller took for this
// wait and that is let go here. Calls re-entered meanwhile find this thread listed.
void wait_for(Generation* g, bool windows) {
  Waiter me = {GetCurrentThreadId(), nullptr};
  {
    Locked held;
    me.next = gate.waiters;
    gate.waiters = &me;
  }
  const HANDLE ready_or_gone[] = {g->windows_ready, g->thread};
  if (windows) {
    wait_delivering_sent_messages(ready_or_gone, 2);
  } else {
    wait_delivering_sent_messages(&g->thread, 1);
  }
  {
    Locked held;
    Waiter** link = &gate.waiters;
    while (*link != &me) link = &(*link)->next;
    *link = me.next;
  }
  release(g);
}

DWORD WINAPI window_thread_main(void* context) {
  Generation* g = static_cast<Generation*>(context);
  const HMODULE self = g->self;
  const WindowThreadWork& work = *g->work;
  if (g->predecessor) {
    // The windows read the settings that the closing thread has yet to save.
    WaitForSingleObject(g->predecessor->thread, INFINITE);
    release(g->predecessor);
    g->predecessor = nullptr;
  }
  bool quit_first;
  {
    Locked held;
    quit_first = g->phase == closing;
  }
  const bool opened = !quit_first && work.open_windows(g->parent);
  if (!quit_first && !opened) work.without_windows();
  bool show = false;
  {
    Locked held;
    if (g->phase == opening) g->phase = opened ? open : closing;
    show = g->phase == open && g->show_wanted;
  }
  if (show) work.show_window();
  SetEvent(g->windows_ready);
  while (opened) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &g->quit_request, INFINITE, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (opened) work.close_windows();
  bool was_current;
  {
    Locked held;
    was_current = gate.current == g;
    if (was_current) gate.current = nullptr;
  }
  if (was_current) release(g);  // the gate's reference
  release(g);
  // Our own reference keeps the code mapped until this very call, even for a
  // host that unloads the plug-in without quit.
  FreeLibraryAndExitThread(self, 0);
}

// Under the lock: a new generation made current, its thread started and a
// reference kept for the caller's wait when it will wait; null when the thread
// cannot be had, the gate left as it was.
Generation* start_generation(bool show_wanted, bool will_wait) {
  Generation* g = new (std::nothrow) Generation{};
  if (!g) return nullptr;
  g->references = will_wait ? 3 : 2;  // the gate, the thread and the waiting call
  g->phase = opening;
  g->show_wanted = show_wanted;
  g->parent = gate.parent;
  g->work = nullptr;
  g->windows_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g->quit_request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const bool referenced = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                             reinterpret_cast<LPCWSTR>(&window_thread_main), &g->self);
  // A closing thread's gate reference passes to its successor, which waits for it.
  g->predecessor = gate.current;
  if (g->windows_ready && g->quit_request && referenced)
    g->thread = CreateThread(nullptr, 0, window_thread_main, g, CREATE_SUSPENDED, nullptr);
  if (!g->thread) {
    if (referenced) FreeLibrary(g->self);
    if (g->windows_ready) CloseHandle(g->windows_ready);
    if (g->quit_request) CloseHandle(g->quit_request);
    delete g;
    return nullptr;
  }
  gate.current = g;
  return g;
}

// Under the lock: the start that an init, or a configure retrying, makes.
Generation* start_under_lock(const WindowThreadWork& work, bool show_wanted, bool& waits) {
  waits = !called_from_a_wait();
  // Only while no thread is alive can nothing be reading what preparing writes.
  if (!gate.current) work.prepare(gate.instance, gate.settings);
  Generation* g = start_generation(show_wanted, waits);
  if (g) g->work = &work;
  return g;
}

// After the lock: the new thread runs; the caller waits for its windows, or,
// with no thread to be had, the settings reach the sound at once.
void run_generation(Generation* g, const WindowThreadWork& work, bool waits) {
  if (!g) {
    work.without_windows();
    return;
  }
  ResumeThread(g->thread);
  if (waits) wait_for(g, true);
}
}  // namespace

WindowThreadState start_window_thread(HINSTANCE instance, const SettingsLocation& settings, HWND parent,
                                      const WindowThreadWork& work) {
  Generation* g = nullptr;
  bool waits = false;
  {
    Locked held;
    gate.started = true;
    gate.instance = instance;
    gate.settings = settings;
    gate.parent = parent;
    const WindowThreadState found = state_of(gate.current);
    if (found == WindowThreadState::opening || found == WindowThreadState::open) return found;
    g = start_under_lock(work, false, waits);
  }
  run_generation(g, work, waits);
  return WindowThreadState::none;
}

WindowThreadState ask_window_thread_to_show(const WindowThreadWork& work) {
  Generation* g = nullptr;
  bool waits = false;
  {
    Locked held;
    const WindowThreadState found = state_of(gate.current);
    if (found == WindowThreadState::opening) gate.current->show_wanted = true;
    if (found != WindowThreadState::none || !gate.started) return found;
    g = start_under_lock(work, true, waits);
  }
  run_generation(g, work, waits);
  return WindowThreadState::opening;
}

void stop_window_thread() {
  Generation* g;
  {
    Locked held;
    gate.started = false;
    g = gate.current;
    if (!g) return;
    if (g->phase != closing) {
      g->phase = closing;
      SetEvent(g->quit_request);
    }
    if (called_from_a_wait()) return;
    InterlockedIncrement(&g->references);
  }
  wait_for(g, false);
}
