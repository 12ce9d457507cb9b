/*
 * Loads ole32, oleaut32 and oleacc at run time, each only if the one before it loaded, and stores
 * six functions found by name in the shared accessibility_library record. It then joins the
 * calling thread to a single-threaded apartment. Any failure goes through the unload, which frees
 * whatever loaded and resets the record, so a later call starts over.
 */
#include "ui/accessibility_library.h"

#include <initializer_list>

AccessibilityLibrary accessibility_library;

namespace {
template <class Function>
bool find(HMODULE module, const char* name, Function& function) {
  // A missing module gives a null function, so the chain of finds stops at the first gap.
  function =
      module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  return function != nullptr;
}
}  // namespace

void unload_accessibility_library() {
  AccessibilityLibrary& library = accessibility_library;
  if (library.com_initialised) library.co_uninitialize();
  for (HMODULE module : {library.oleacc, library.oleaut32, library.ole32}) {
    if (module) FreeLibrary(module);
  }
  library = AccessibilityLibrary();
}

bool load_accessibility_library() {
  AccessibilityLibrary& library = accessibility_library;
  // A second call after success does not join COM again, so one unload balances it.
  if (library.loaded) return true;
  library.ole32 = LoadLibraryW(L"ole32.dll");
  library.oleaut32 = library.ole32 ? LoadLibraryW(L"oleaut32.dll") : nullptr;
  library.oleacc = library.oleaut32 ? LoadLibraryW(L"oleacc.dll") : nullptr;
  const bool found = find(library.ole32, "CoInitializeEx", library.co_initialize_ex) &&
                     find(library.ole32, "CoUninitialize", library.co_uninitialize) &&
                     find(library.ole32, "CoDisconnectObject", library.co_disconnect_object) &&
                     find(library.oleaut32, "SysAllocString", library.sys_alloc_string) &&
                     find(library.oleacc, "LresultFromObject", library.lresult_from_object) &&
                     find(library.oleacc, "CreateStdAccessibleObject", library.create_std_accessible_object);
  // S_FALSE: the thread was already in a single-threaded apartment; it is
  // left as often as it was joined.
  const HRESULT started = found ? library.co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
  library.com_initialised = SUCCEEDED(started);
  if (!library.com_initialised) {
    unload_accessibility_library();
    return false;
  }
  library.loaded = true;
  return true;
}
