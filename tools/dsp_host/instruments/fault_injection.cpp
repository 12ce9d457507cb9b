/*
 * Counts the plug-in's resource acquisitions and refuses one of them, keeping all its state in
 * file-scope statics guarded by a single critical section. set_fault_plan or refuse_next must run
 * first, since they create the lock; until then acquisition_allowed allows everything and counts
 * nothing. Each counted call records its thread, function, phase and call-site offset within the
 * module given to set_fault_module. The call whose count equals planned_failure is refused and
 * kept for fault_injected.
 */
#include "tools/dsp_host/instruments/fault_injection.h"

#include <cstdio>
#include <cstring>

namespace {
// These bounds stay equal until a module image is given, so plugin_offset returns 0 for every
// address.
ULONG_PTR module_start = 0, module_end = 0;
CRITICAL_SECTION lock;
bool lock_ready = false;

struct Held {
  Held() { EnterCriticalSection(&lock); }
  ~Held() { LeaveCriticalSection(&lock); }
};
long long planned_failure = 0;
const char* current_phase = nullptr;
std::vector<AcquisitionPoint> counted;
bool injected = false;
AcquisitionPoint failed;
const char* refused_function = nullptr;
}  // namespace

void set_fault_module(HMODULE plugin) {
  module_start = reinterpret_cast<ULONG_PTR>(plugin);
  module_end = module_start;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(plugin);
  // SizeOfImage comes from the PE header; a null handle or a missing DOS signature leaves end
  // equal to start.
  if (plugin && dos->e_magic == IMAGE_DOS_SIGNATURE) {
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(module_start + dos->e_lfanew);
    module_end = module_start + nt->OptionalHeader.SizeOfImage;
  }
}

ULONG_PTR plugin_offset(void* address) {
  const auto a = reinterpret_cast<ULONG_PTR>(address);
  return a >= module_start && a < module_end ? a - module_start : 0;
}

void set_fault_plan(long long fail_at) {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  Held held;
  planned_failure = fail_at;
  current_phase = nullptr;
  counted.clear();
  injected = false;
  failed = AcquisitionPoint{};
}

void set_fault_phase(const char* phase) {
  Held held;
  current_phase = phase;
}

void refuse_next(const char* function) {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  Held held;
  refused_function = function;
}

bool acquisition_allowed(const char* function, void* return_address) {
  if (!lock_ready) return true;
  Held held;
  // A one-shot refusal, cleared when it matches, and checked before the phase, so it applies even
  // while counting is stopped.
  if (refused_function && std::strcmp(refused_function, function) == 0) {
    refused_function = nullptr;
    return false;
  }
  if (!current_phase) return true;
  AcquisitionPoint point;
  point.thread = GetCurrentThreadId();
  point.function = function;
  point.call_site = plugin_offset(return_address);
  point.phase = current_phase;
  counted.push_back(point);
  // With fail_at 3, the third counted call is refused and later calls go ahead. With fail_at 0
  // nothing is refused, since the count is at least 1 once a point is pushed.
  if (static_cast<long long>(counted.size()) != planned_failure) return true;
  injected = true;
  failed = point;
  return false;
}

const std::vector<AcquisitionPoint>& acquisitions_counted() { return counted; }

bool fault_injected(AcquisitionPoint& point) {
  if (injected) point = failed;
  return injected;
}

std::string describe(const AcquisitionPoint& point) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at +0x%llx in %s", point.function ? point.function : "?",
                static_cast<unsigned long long>(point.call_site), point.phase ? point.phase : "?");
  return text;
}
