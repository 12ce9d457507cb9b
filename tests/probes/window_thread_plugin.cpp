// The least a windowed plug-in can be: one window on a thread of its own, started by
// init and ended by quit, the thread holding a reference to the DLL and ending with
// FreeLibraryAndExitThread. Its memory over repeated cycles (address_space_probe) is
// the floor a real plug-in with the same shape is judged against.
#include <windows.h>

#include "host/dsp_records.h"

namespace {

HANDLE window_thread = nullptr;
DWORD window_thread_id = 0;
HANDLE windows_made = nullptr;

DWORD WINAPI run_window(void* instance) {
  HMODULE held = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&run_window), &held);
  HWND window = CreateWindowA("STATIC", "window thread probe", WS_POPUP | WS_VISIBLE, 0, 0, 202, 259, nullptr,
                              nullptr, static_cast<HINSTANCE>(instance), nullptr);
  MSG msg;
  // The queue must exist before init returns, or quit's WM_QUIT could be lost.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  SetEvent(windows_made);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(window);
  FreeLibraryAndExitThread(held, 0);
}

// Delivers the messages sent to the waiting thread: window creation and destruction
// may send to the host's windows.
void wait_delivering_sent_messages(HANDLE object) {
  while (MsgWaitForMultipleObjects(1, &object, FALSE, 60000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

int __cdecl probe_init(DspModule* module) {
  if (window_thread) return 0;
  windows_made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  window_thread = CreateThread(nullptr, 0, run_window, module->instance, 0, &window_thread_id);
  if (window_thread) wait_delivering_sent_messages(windows_made);
  CloseHandle(windows_made);
  return 0;
}

void __cdecl probe_quit(DspModule*) {
  if (!window_thread) return;
  PostThreadMessageA(window_thread_id, WM_QUIT, 0, 0);
  wait_delivering_sent_messages(window_thread);
  CloseHandle(window_thread);
  window_thread = nullptr;
}

void __cdecl probe_configure(DspModule*) {}
int __cdecl probe_modify(DspModule*, short*, int frames, int, int, int) { return frames; }

DspModule probe_module = {"window thread probe", nullptr, nullptr, probe_configure, probe_init,
                          probe_modify, probe_quit, nullptr};
DspModule* __cdecl probe_module_at(int index) { return index == 0 ? &probe_module : nullptr; }
int __cdecl probe_key(int) { return 0; }
DspHeader probe_header = {0x20, "window thread probe", probe_module_at, probe_key};

}  // namespace

extern "C" __declspec(dllexport) DspHeader* __cdecl winampDSPGetHeader2() { return &probe_header; }
