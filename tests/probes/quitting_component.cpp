// A host component that starts or stops the effect in its own DllMain, as some
// hosts' plug-ins do when they are loaded or unloaded: the call runs with the
// loader lock held. dsp_host validate hands it the detach call before it frees
// the component; the attach call is the one the loading program exports, if any.
#include <windows.h>

namespace {
void(__cdecl* call_at_detach)() = nullptr;
}

extern "C" __declspec(dllexport) void __cdecl set_detach_call(void(__cdecl* call)()) {
  call_at_detach = call;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    using Call = void(__cdecl*)();
    const auto at_attach = reinterpret_cast<Call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "component_attach_call")));
    if (at_attach) at_attach();
  }
  if (reason == DLL_PROCESS_DETACH && call_at_detach) call_at_detach();
  return TRUE;
}
