// A surface in heap memory whose storage only grows.
#pragma once
#include "surfaces/lice_bitmap.h"

class LICE_MemBitmap : public LICE_IBitmap {
 public:
  LICE_MemBitmap(int width, int height);
  ~LICE_MemBitmap() override;
  uint32_t* pixels() override { return pixels_; }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return width_; }
  bool resize(int width, int height) override;
  int alloc_bytes() const { return alloc_bytes_; }

 private:
  uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int alloc_bytes_ = 0;
};
