// Redirects a loaded module's calls into system DLLs to wrappers of the host's
// own, by rewriting the module's import address table in place. Only that one
// module's calls are redirected; the rest of the process calls the originals.
#pragma once
#include <windows.h>

struct ImportHook {
  const char* dll;       // as the module names it; compared without case
  const char* function;  // imported by this name
  void* replacement;     // same signature and calling convention as the original
  void** original;       // receives the address the slot held
};

// Rewrites every import slot of module that names a hooked function and returns
// how many were rewritten. A slot that already holds its replacement is left alone.
int patch_imports(HMODULE module, const ImportHook* hooks, int hook_count);
