// A surface in a top-down DIB section selected into its own memory DC, so a
// window can BitBlt it to the screen.
#pragma once
#include "surfaces/lice_bitmap.h"

class LICE_SysBitmap : public LICE_IBitmap {
 public:
  LICE_SysBitmap(int width, int height);
  ~LICE_SysBitmap() override;
  uint32_t* pixels() override { return pixels_; }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return alloc_width_; }
  bool resize(int width, int height) override;
  DeviceContext device_context() override { return dc_; }

 private:
  int width_ = 0;
  int height_ = 0;
  HDC dc_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int alloc_width_ = 0;
  int alloc_height_ = 0;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_object_ = nullptr;
};
