// A surface in heap memory whose storage only grows.
#pragma once
#include "surfaces/lice_bitmap.h"

class LICE_MemBitmap : public LICE_IBitmap {
 public:
  LICE_MemBitmap(int width, int height);
  ~LICE_MemBitmap() override;
  // One owner per storage: a copy would share the pixels but not the mark.
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  // Whoever asks for the writable pixels may change them: the mark goes.
  uint32_t* pixels() override {
    known_opaque_ = false;
    return pixels_;
  }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return width_; }
  bool resize(int width, int height) override;
  const uint32_t* opaque_pixels() override { return known_opaque_ ? pixels_ : nullptr; }
  int alloc_bytes() const { return alloc_bytes_; }

 private:
  // Only the decoder marks a surface: it made the surface and holds the only
  // pointer to its pixels, and writes none of them after the mark. Anyone
  // else reaches the pixels through pixels(), which drops the mark.
  friend LICE_MemBitmap* decode_png(const unsigned char* data, int size);
  void mark_if_opaque();

  uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int alloc_bytes_ = 0;
  bool known_opaque_ = false;
};
