#include "ui/display_scale.h"

#include "ui/window_scale.h"

namespace {
// Looked up by name: older systems have neither function, and the DLL must load there.
template <class Function>
Function user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using WindowDpi = UINT(WINAPI*)(HWND);
using WindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using AwarenessOf = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
}  // namespace

void declare_thread_dpi_awareness() {
  const auto set_context = user32_function<SetContext>("SetThreadDpiAwarenessContext");
  if (!set_context) return;
  if (!set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

int scale_of_window(HWND window) {
  const auto window_dpi = user32_function<WindowDpi>("GetDpiForWindow");
  const auto window_context = user32_function<WindowContext>("GetWindowDpiAwarenessContext");
  const auto awareness_of = user32_function<AwarenessOf>("GetAwarenessFromDpiAwarenessContext");
  if (!window || !window_dpi || !window_context || !awareness_of) return 1;
  // An unaware window is scaled by the system, if at all: we draw it at 1.
  if (awareness_of(window_context(window)) != DPI_AWARENESS_PER_MONITOR_AWARE) return 1;
  return scale_for_dpi(static_cast<int>(window_dpi(window)));
}
