// A host component that stops the effect in its own DllMain detach, as some
// hosts' plug-ins do when they are unloaded: the call runs with the loader lock
// held. dsp_host validate hands it the call before it frees the component.
#include <windows.h>

namespace {
void(__cdecl* call_at_detach)() = nullptr;
}

extern "C" __declspec(dllexport) void __cdecl set_detach_call(void(__cdecl* call)()) {
  call_at_detach = call;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_DETACH && call_at_detach) call_at_detach();
  return TRUE;
}
