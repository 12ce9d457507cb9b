/*
 * Runs one worker thread that waits for task_ready, runs the stored task and sets task_done, which
 * is manual-reset and starts set so an idle thread reads as finished. A pumping thread dispatches
 * its messages while idle and after each task; a silent one only blocks. end raises the ending
 * flag and wakes the thread, terminate kills it, and gone records that the thread was seen to
 * exit, which decides whether the destructor may close the handles.
 */
#include "tools/dsp_host/check_tools/host_thread.h"

#include "tools/dsp_host/check_tools/plugin_window_driver.h"

HostThread::HostThread(Loop kind) : loop(kind) {
  // Auto-reset, so each SetEvent starts exactly one task.
  task_ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  task_done = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  thread = CreateThread(nullptr, 0, main, this, 0, &thread_id);
}

HostThread::~HostThread() {
  // Only an idle thread is asked to end; if it does not end within 10 s, gone stays false and the
  // handles are kept.
  if (!gone && WaitForSingleObject(task_done, 0) == WAIT_OBJECT_0) end(10000);
  if (!gone) return;  // still inside a task: its events and handle stay with it
  CloseHandle(thread);
  CloseHandle(task_ready);
  CloseHandle(task_done);
}

DWORD WINAPI HostThread::main(void* self) {
  auto* t = static_cast<HostThread*>(self);
  // A message queue from the start, so messages sent or posted here are kept.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (!t->ending) {
    if (t->loop == Loop::pumping) {
      // Any wake other than the event means input arrived: it is dispatched and the wait begins
      // again.
      if (MsgWaitForMultipleObjects(1, &t->task_ready, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        dispatch_waiting();
        continue;
      }
    } else {
      WaitForSingleObject(t->task_ready, INFINITE);
    }
    if (t->ending) break;
    t->task();
    if (t->loop == Loop::pumping) dispatch_waiting();
    SetEvent(t->task_done);
  }
  SetEvent(t->task_done);
  return 0;
}

void HostThread::begin(const std::function<void()>& next) {
  task = next;
  // Reset before the task is released, so a waiter cannot see the previous task's completion as
  // this one's.
  ResetEvent(task_done);
  SetEvent(task_ready);
}

bool HostThread::wait(DWORD limit_ms) { return WaitForSingleObject(task_done, limit_ms) == WAIT_OBJECT_0; }

bool HostThread::wait_delivering(DWORD limit_ms) { return wait_pumping(task_done, limit_ms); }

bool HostThread::run(const std::function<void()>& next, DWORD limit_ms) {
  begin(next);
  return wait(limit_ms);
}

bool HostThread::end(DWORD limit_ms) {
  if (gone) return true;
  // Set before the wake, so the woken loop breaks instead of running the old task again.
  InterlockedExchange(&ending, 1);
  SetEvent(task_ready);
  gone = WaitForSingleObject(thread, limit_ms) == WAIT_OBJECT_0;
  return gone;
}

void HostThread::terminate() {
  if (gone) return;
  TerminateThread(thread, 1);
  gone = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
}

bool wait_pumping(HANDLE handle, DWORD limit_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Each round waits only for what remains: with a 500 ms limit and 200 ms spent, at most 300
    // ms; once spent, a zero wait reports the final state.
    const DWORD spent = GetTickCount() - start;
    if (spent >= limit_ms) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, limit_ms - spent, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke == WAIT_TIMEOUT) return false;
    dispatch_waiting();
  }
}
