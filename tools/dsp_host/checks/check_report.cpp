/*
 * Keeps the check's name and step under one critical section, which Held enters and leaves with
 * its scope; begin and step also raise the progress count.
 */
#include "tools/dsp_host/checks/check_report.h"

namespace {
struct Held {
  explicit Held(CRITICAL_SECTION& s) : section(s) { EnterCriticalSection(&section); }
  ~Held() { LeaveCriticalSection(&section); }
  CRITICAL_SECTION& section;
};
}  // namespace

void CheckReport::begin(const std::string& check_name) {
  Held held(lock);
  name = check_name;
  under_way.clear();
  InterlockedIncrement(&moves);
}

void CheckReport::step(const std::string& what) {
  {
    Held held(lock);
    under_way = what;
  }
  progress();
}

std::string CheckReport::check() const {
  Held held(lock);
  return name;
}

std::string CheckReport::current_step() const {
  Held held(lock);
  return under_way;
}

CheckReport& check_report() {
  // Built once, on the first call; C++11 makes that first construction thread-safe.
  static CheckReport report;
  return report;
}
