#include "surfaces/lice_sys_bitmap.h"

LICE_SysBitmap::LICE_SysBitmap(int width, int height) {
  dc_ = CreateCompatibleDC(nullptr);
  resize(width, height);
}

LICE_SysBitmap::~LICE_SysBitmap() {
  if (previous_object_ && dc_) {
    SelectObject(dc_, previous_object_);
  }
  if (bitmap_) {
    DeleteObject(bitmap_);
  }
  if (dc_) {
    DeleteDC(dc_);
  }
}

bool LICE_SysBitmap::resize(int width, int height) {
  if (!dc_) {
    width_ = height_ = 0;
    pixels_ = nullptr;
    return false;
  }
  if (width == width_ && height == height_) {
    return false;
  }
  width_ = width;
  height_ = height;
  // A size that fits the current section keeps it: no GDI call, same stride.
  if (width > 0 && height > 0 && width <= alloc_width_ && height <= alloc_height_ && pixels_) {
    return true;
  }
  alloc_width_ = width;
  alloc_height_ = height;
  if (previous_object_) {
    SelectObject(dc_, previous_object_);
    previous_object_ = nullptr;
  }
  if (bitmap_) {
    DeleteObject(bitmap_);
  }
  bitmap_ = nullptr;
  pixels_ = nullptr;
  if (width <= 0 || height <= 0) {
    // No picture, as for a memory surface: nothing to report a size for.
    width_ = height_ = 0;
    return true;
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, the surfaces' row order.
  info.bmiHeader.biHeight = is_bottom_up() ? height : -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ && bits) {
    pixels_ = static_cast<uint32_t*>(bits);
    previous_object_ = SelectObject(dc_, bitmap_);
  } else {
    if (bitmap_) {
      DeleteObject(bitmap_);
      bitmap_ = nullptr;
    }
    width_ = height_ = 0;
  }
  return true;
}
