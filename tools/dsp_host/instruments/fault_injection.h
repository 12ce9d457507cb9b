// Makes exactly one acquisition of the plug-in fail: the n-th one counted since
// the plan was set. Every acquiring wrapper of the object census asks here first.
// The plug-in's acquisitions are counted on whichever thread it makes them, since
// it may make its windows on a thread of its own; each point records that thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct AcquisitionPoint {
  const char* function = nullptr;
  ULONG_PTR call_site = 0;  // offset of the return address in the plug-in; 0 outside it
  const char* phase = nullptr;
  DWORD thread = 0;
};

// The module whose call sites are named by offset.
void set_fault_module(HMODULE plugin);
// Offset of an address in that module; 0 outside it.
ULONG_PTR plugin_offset(void* address);
// Starts counting from zero; fail_at 0 fails nothing.
void set_fault_plan(long long fail_at);
// What the plug-in is doing now, for the record; nullptr stops counting and failing.
void set_fault_phase(const char* phase);

// Refuses the next acquisition by function, whatever the plan and phase.
void refuse_next(const char* function);

// True when the acquisition may go ahead; false for the one planned to fail.
bool acquisition_allowed(const char* function, void* return_address);

// The acquisitions counted under the current plan, in order.
const std::vector<AcquisitionPoint>& acquisitions_counted();
// The one that was made to fail, if the plan reached it.
bool fault_injected(AcquisitionPoint& point);

// "malloc at +0x1a2b in init".
std::string describe(const AcquisitionPoint& point);
