// What the plug-in's reliability rests on beneath it: the platform reports a fault
// as the fault it is. Under a user-mode emulator that leaves the CPU's fault number
// out, every access violation would arrive as an illegal instruction and a stack
// could not grow through its guard page.
#include <malloc.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct Fault {
  DWORD code = 0;
  ULONG_PTR address = 0;
  bool is_write = false;
};
Fault seen;

void __stdcall end_thread() { ExitThread(0); }

LONG CALLBACK on_fault(EXCEPTION_POINTERS* e) {
  if (e->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION &&
      e->ExceptionRecord->ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION &&
      e->ExceptionRecord->ExceptionCode != EXCEPTION_PRIV_INSTRUCTION) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  seen.code = e->ExceptionRecord->ExceptionCode;
  if (e->ExceptionRecord->NumberParameters >= 2) {
    seen.is_write = e->ExceptionRecord->ExceptionInformation[0] == 1;
    seen.address = e->ExceptionRecord->ExceptionInformation[1];
  }
  // Leave the faulting code for good: the thread ends where it stands.
#ifdef _WIN64
  e->ContextRecord->Rip = reinterpret_cast<DWORD64>(&end_thread);
#else
  e->ContextRecord->Eip = reinterpret_cast<DWORD>(&end_thread);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

DWORD WINAPI write_to_address(void* address) {
  *static_cast<volatile int*>(address) = 1;
  return 1;
}

DWORD WINAPI use_deep_stack(void*) {
  // Touches 256 KB of stack top-down, one page at a time, past the committed part.
  volatile char* page = static_cast<volatile char*>(_alloca(256 * 1024));
  for (int offset = 256 * 1024 - 1; offset >= 0; offset -= 4096) page[offset] = 1;
  return 7;
}

DWORD run_thread(LPTHREAD_START_ROUTINE function, void* argument) {
  HANDLE thread = CreateThread(nullptr, 1 << 20, function, argument, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  EXPECT_NE(thread, nullptr);
  // A bound for a thread that never ends; a slow machine takes far less.
  EXPECT_EQ(WaitForSingleObject(thread, 120000), WAIT_OBJECT_0);
  DWORD result = 0;
  GetExitCodeThread(thread, &result);
  CloseHandle(thread);
  return result;
}

TEST(FaultReporting, AWriteToUnmappedMemoryIsAnAccessViolationAtThatAddress) {
  void* handler = AddVectoredExceptionHandler(1, on_fault);
  ASSERT_NE(handler, nullptr);
  const ULONG_PTR addresses[] = {0x10, 0x7f0};
  for (ULONG_PTR address : addresses) {
    seen = Fault{};
    EXPECT_EQ(run_thread(write_to_address, reinterpret_cast<void*>(address)), 0u);
    EXPECT_EQ(seen.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << std::hex << seen.code;
    EXPECT_EQ(seen.address, address);
    EXPECT_TRUE(seen.is_write);
  }
  RemoveVectoredExceptionHandler(handler);
}

TEST(FaultReporting, AStackGrowsThroughItsGuardPage) {
  EXPECT_EQ(run_thread(use_deep_stack, nullptr), 7u);
}

}  // namespace
