// Surfaces for blit tests that the product never makes: rows stored bottom
// first, and rows padded and fenced by guard words that must stay untouched.
#pragma once
#include <cstdint>
#include <vector>

#include "surfaces/lice_bitmap.h"

class BottomUpBitmap : public LICE_IBitmap {
 public:
  BottomUpBitmap(int width, int height) : width_(width), height_(height), store_(width * height) {}
  uint32_t* pixels() override { return store_.data(); }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return width_; }
  bool is_bottom_up() override { return true; }
  bool resize(int, int) override { return false; }
  // Pixel (x, y) of the picture, y counted from the top.
  uint32_t& at(int x, int y) { return store_[(height_ - 1 - y) * width_ + x]; }

 private:
  int width_, height_;
  std::vector<uint32_t> store_;
};

class GuardedBitmap : public LICE_IBitmap {
 public:
  static constexpr uint32_t guard = 0xDEADBEEF;
  static constexpr int pad = 3;  // words after each row that belong to no pixel

  GuardedBitmap(int width, int height, bool bottom_up = false)
      : width_(width), height_(height), bottom_up_(bottom_up),
        store_((height + 2) * (width + pad), guard) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels()[y * row_stride() + x] = 0;
      }
    }
  }
  uint32_t* pixels() override { return store_.data() + row_stride(); }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return width_ + pad; }
  bool is_bottom_up() override { return bottom_up_; }
  bool resize(int, int) override { return false; }

  // Pixel (x, y) of the picture, y counted from the top.
  uint32_t& at(int x, int y) { return pixels()[(bottom_up_ ? height_ - 1 - y : y) * row_stride() + x]; }

  bool guards_intact() {
    for (size_t i = 0; i < store_.size(); ++i) {
      long row = static_cast<long>(i) / row_stride() - 1, column = static_cast<long>(i) % row_stride();
      bool inside = row >= 0 && row < height_ && column < width_;
      if (!inside && store_[i] != guard) {
        return false;
      }
    }
    return true;
  }

 private:
  int width_, height_;
  bool bottom_up_;
  std::vector<uint32_t> store_;
};
