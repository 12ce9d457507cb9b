#include "host/window_thread.h"

#include <atomic>
#include <initializer_list>

namespace {
// No wait of a host thread on ours is unbounded: a host that blocks our thread
// (one that waits without delivering what we send it) gets its call back after
// this, and the thread finishes on its own once the host lets it.
constexpr DWORD wait_bound_ms = 30000;

struct ThreadStart {
  HWND parent;
  void (*open_windows)(HWND);
  void (*close_windows)();
  HMODULE self;  // the thread's own reference to the plug-in
};

enum Phase { no_thread, opening, open, closing };

HANDLE thread = nullptr;
HANDLE windows_ready = nullptr;  // set by the thread once both windows exist
HANDLE quit_request = nullptr;   // set by quit; the thread then closes the windows
ThreadStart start = {};
// Written by the host's calls and the thread; read by configure from any thread.
std::atomic<int> phase{no_thread};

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

void release_handles() {
  for (HANDLE* handle : {&thread, &windows_ready, &quit_request}) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
  }
}

DWORD WINAPI window_thread_main(void*) {
  start.open_windows(start.parent);
  int expected = opening;
  phase.compare_exchange_strong(expected, open);  // unless quit came first
  SetEvent(windows_ready);
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &quit_request, INFINITE, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  start.close_windows();
  // Our own reference keeps the code mapped until this very call, even for a
  // host that unloads the plug-in without quit.
  FreeLibraryAndExitThread(start.self, 0);
}
}  // namespace

void start_window_thread(HWND parent, void (*open_windows)(HWND), void (*close_windows)()) {
  if (thread) {
    // Still opening after an init that gave up waiting: those windows will come.
    if (phase != closing) return;
    // An earlier quit gave up waiting: its thread must finish (and save)
    // before a new one reads the settings.
    if (!wait_delivering_sent_messages(&thread, 1)) return;
    release_handles();
  }
  start = {parent, open_windows, close_windows, nullptr};
  windows_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  quit_request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!windows_ready || !quit_request ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&window_thread_main), &start.self)) {
    release_handles();
    return;
  }
  phase = opening;
  thread = CreateThread(nullptr, 0, window_thread_main, nullptr, 0, nullptr);
  if (!thread) {
    phase = no_thread;
    FreeLibrary(start.self);
    release_handles();
    return;
  }
  // The thread ending before the windows exist ends the wait as well.
  const HANDLE ready_or_gone[] = {windows_ready, thread};
  wait_delivering_sent_messages(ready_or_gone, 2);
}

bool window_thread_running() { return phase == open; }

void stop_window_thread() {
  if (!thread || phase == closing) return;
  phase = closing;
  SetEvent(quit_request);
  if (wait_delivering_sent_messages(&thread, 1)) {
    release_handles();
    phase = no_thread;
  }
}
