// The C++ runtime linked into the DLL sets aside an arena for exceptions when the
// DLL loads and never gives it back by itself. A player that loads and unloads its
// plug-ins (to list them, say) would lose about 73 KB at every unload.
#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;  // the runtime's own release of that arena
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A null reserved means FreeLibrary; at process exit everything goes anyway.
  if (reason == DLL_PROCESS_DETACH && !reserved) __gnu_cxx::__freeres();
  return TRUE;
}
