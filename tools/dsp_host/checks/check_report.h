// What a check under way tells the runner: the step it is at, which the FAIL line
// names when a crash or a hang ends the check, and that it is still moving, which
// the runner's watchdog waits for. Checks may call it from any thread.
#pragma once
#include <windows.h>

#include <string>

class CheckReport {
 public:
  CheckReport() { InitializeCriticalSection(&lock); }
  void begin(const std::string& check_name);
  void step(const std::string& what);
  void progress() { InterlockedIncrement(&moves); }
  std::string check() const;
  std::string current_step() const;
  LONG progress_count() const { return moves; }

 private:
  mutable CRITICAL_SECTION lock;
  std::string name, under_way;
  volatile LONG moves = 0;
};

CheckReport& check_report();
