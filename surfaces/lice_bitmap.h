// A 32-bit pixel surface: bytes blue, green, red, alpha; rows top first
// unless is_bottom_up says otherwise.
#pragma once
#include <cstdint>
#ifdef _WIN32
#include <windows.h>
using DeviceContext = HDC;
#else
using DeviceContext = void*;
#endif

class LICE_IBitmap {
 public:
  virtual ~LICE_IBitmap() = default;
  virtual uint32_t* pixels() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  virtual int row_stride() = 0;
  virtual bool is_bottom_up() { return false; }
  virtual bool resize(int width, int height) = 0;
  virtual DeviceContext device_context() { return nullptr; }
  virtual intptr_t extension_query(int id, void* data) {
    (void)id;
    (void)data;
    return 0;
  }
  // The pixels, to read only, while every visible pixel is known to have
  // alpha 255 and nothing can have written them since that was found; null
  // otherwise. A copy by alpha then need not look at the alphas. A surface
  // whose pixels may be written keeps this default.
  virtual const uint32_t* opaque_pixels() { return nullptr; }
};
