#include "tools/dsp_host/instruments/import_hooks.h"

#include <cstring>

namespace {

// The structures of <windows.h> are those of this build's own architecture,
// which is the architecture of every DLL this process can load.
const IMAGE_IMPORT_DESCRIPTOR* first_import(BYTE* base) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
    return nullptr;
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress || !imports.Size) return nullptr;
  return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
}

bool replace_slot(IMAGE_THUNK_DATA* slot, const ImportHook& hook) {
  const auto replacement = reinterpret_cast<ULONG_PTR>(hook.replacement);
  if (slot->u1.Function == replacement) return false;
  // The table may lie in a read-only section once the loader has filled it.
  DWORD protection = 0;
  if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection))
    return false;
  *hook.original = reinterpret_cast<void*>(static_cast<ULONG_PTR>(slot->u1.Function));
  slot->u1.Function = replacement;
  VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
  return true;
}

}  // namespace

int patch_imports(HMODULE module, const ImportHook* hooks, int hook_count) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const IMAGE_IMPORT_DESCRIPTOR* descriptor = module ? first_import(base) : nullptr;
  int patched = 0;
  for (; descriptor && descriptor->Name; ++descriptor) {
    // The names live in the lookup table; without one the slots cannot be told apart.
    if (!descriptor->OriginalFirstThunk) continue;
    const char* dll = reinterpret_cast<const char*>(base + descriptor->Name);
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      const char* function = reinterpret_cast<const char*>(by_name->Name);
      for (int h = 0; h < hook_count; ++h) {
        if (lstrcmpiA(dll, hooks[h].dll) == 0 && std::strcmp(function, hooks[h].function) == 0 &&
            replace_slot(slots, hooks[h])) {
          ++patched;
        }
      }
    }
  }
  return patched;
}
