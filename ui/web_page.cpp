/*
 * Opens an address through the shell on a new thread that holds its own reference to the module,
 * falling back to the calling thread. The heap-allocated Opening carries that reference and the
 * address across to the thread, which owns and frees it.
 */
#include "ui/web_page.h"

#include <windows.h>
#include <shellapi.h>

#include <new>

namespace {
struct Opening {
  HMODULE self;
  const char* address;
};

void open_now(const char* address) {
  ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

DWORD WINAPI open_and_end(void* context) {
  // Copied out first, because the block is deleted before the slow shell call.
  const Opening opening = *static_cast<Opening*>(context);
  delete static_cast<Opening*>(context);
  open_now(opening.address);
  // Our reference keeps the code mapped until this very call.
  FreeLibraryAndExitThread(opening.self, 0);
}
}  // namespace

void open_web_page(const char* address) {
  Opening* opening = new (std::nothrow) Opening{nullptr, address};
  if (opening && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                    reinterpret_cast<LPCWSTR>(&open_and_end), &opening->self)) {
    if (HANDLE thread = CreateThread(nullptr, 0, open_and_end, opening, 0, nullptr)) {
      CloseHandle(thread);
      return;
    }
    // The thread never started, so the reference taken for it is dropped here.
    FreeLibrary(opening->self);
  }
  delete opening;
  open_now(address);
}
