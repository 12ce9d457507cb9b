/*
 * Answers every SHGetPathFromIDListEx call the plug-in makes with the one folder read from the
 * environment variable. That folder is copied into the buffer before the import is patched, and
 * the shell is made to create it on each lookup.
 */
#include "tools/dsp_host/instruments/per_user_folder.h"

#include <shlobj.h>

#include "tools/dsp_host/instruments/import_hooks.h"

namespace {
wchar_t redirected_folder[MAX_PATH * 2];
void* original_path_from_id_list = nullptr;

// Whatever folder the shell was asked for, the redirected one is the answer.
BOOL WINAPI path_of_redirected_folder(PCIDLIST_ABSOLUTE, PWSTR path, DWORD size, GPFIDL_FLAGS) {
  const int length = lstrlenW(redirected_folder);
  // Fails as the shell call does on a null buffer, no folder, or too little room: a 10-character
  // folder needs a size of at least 11 for its terminator.
  if (!path || length == 0 || static_cast<DWORD>(length) >= size) return FALSE;
  lstrcpyW(path, redirected_folder);
  CreateDirectoryW(path, nullptr);  // as the shell's own lookup makes it
  return TRUE;
}
}  // namespace

bool redirect_per_user_folder(HMODULE plugin) {
  wchar_t variable[64];
  MultiByteToWideChar(CP_ACP, 0, per_user_folder_variable, -1, variable, 64);
  const DWORD length = GetEnvironmentVariableW(variable, redirected_folder, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return false;
  const ImportHook hook = {"shell32.dll", "SHGetPathFromIDListEx",
                           reinterpret_cast<void*>(&path_of_redirected_folder), &original_path_from_id_list};
  return patch_imports(plugin, &hook, 1) > 0;
}
