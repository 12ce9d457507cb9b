#include "surfaces/png_resource.h"

#include "surfaces/png_decode.h"

HINSTANCE module_instance = nullptr;

LICE_MemBitmap* load_png_resource(unsigned short id) {
  HRSRC found = FindResourceA(module_instance, MAKEINTRESOURCEA(id), "PNG");
  if (!found) {
    return nullptr;
  }
  DWORD size = SizeofResource(module_instance, found);
  if (size < 8 || size > 0x7fffffff) {
    return nullptr;
  }
  HGLOBAL loaded = LoadResource(module_instance, found);
  const unsigned char* data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
  if (!data) {
    return nullptr;
  }
  // The bytes stay in the module's image: read in place, never copied or freed.
  return decode_png(data, static_cast<int>(size));
}
