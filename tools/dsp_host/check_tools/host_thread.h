// A thread of the host, given tasks one at a time by the validator: a pumping one
// delivers its messages between and during tasks, like a player's main thread or
// a helper with a message loop of its own; a silent one never delivers any, like a
// decoder's or an emulator's audio thread. Every wait on it has a bound.
#pragma once
#include <windows.h>

#include <functional>

class HostThread {
 public:
  enum class Loop { pumping, silent };
  explicit HostThread(Loop loop);
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;
  // Ends the thread when it is idle; a thread stuck in a task is left behind.
  ~HostThread();

  // Runs task there; false when it has not finished within limit_ms.
  bool run(const std::function<void()>& task, DWORD limit_ms);
  // Starts task there and returns at once; wait() for it.
  void begin(const std::function<void()>& task);
  bool wait(DWORD limit_ms);
  // The same, delivering the calling thread's messages while it waits.
  bool wait_delivering(DWORD limit_ms);
  // Ends the thread's loop; false when the thread has not ended within limit_ms.
  bool end(DWORD limit_ms);
  // Ends the thread wherever it is, as a host that gives up on it does.
  void terminate();
  DWORD id() const { return thread_id; }

 private:
  static DWORD WINAPI main(void* self);
  Loop loop;
  std::function<void()> task;
  HANDLE task_ready, task_done, thread;
  DWORD thread_id = 0;
  volatile LONG ending = 0;
  bool gone = false;
};

// Waits for handle, delivering this thread's messages meanwhile; false on timeout.
bool wait_pumping(HANDLE handle, DWORD limit_ms);
