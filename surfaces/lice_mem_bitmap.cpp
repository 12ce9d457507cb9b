#include "surfaces/lice_mem_bitmap.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// Bytes for a w x h picture, or a non-positive value when there is no picture
// to store. Sizes that do not fit a 32-bit int count as no picture: a wrapped
// product would leave the surface claiming more pixels than it holds, and a
// negative width times a negative height is no picture either.
int byte_size(int width, int height) {
  if (width <= 0 || height <= 0) {
    return 0;
  }
  int64_t bytes = int64_t{width} * height * 4;
  return bytes > INT_MAX ? 0 : static_cast<int>(bytes);
}

}  // namespace

LICE_MemBitmap::LICE_MemBitmap(int width, int height) : width_(width), height_(height) {
  alloc_bytes_ = byte_size(width, height);
  if (alloc_bytes_ > 0) {
    pixels_ = static_cast<uint32_t*>(std::malloc(alloc_bytes_));
  }
  if (!pixels_) {
    width_ = 0;
    height_ = 0;
  }
}

LICE_MemBitmap::~LICE_MemBitmap() { std::free(pixels_); }

bool LICE_MemBitmap::resize(int width, int height) {
  if (width == width_ && height == height_) {
    return false;
  }
  known_opaque_ = false;
  width_ = width;
  height_ = height;
  int size = byte_size(width, height);
  if (size <= 0) {
    std::free(pixels_);
    pixels_ = nullptr;
    alloc_bytes_ = 0;
  } else if (!pixels_) {
    alloc_bytes_ = size;
    pixels_ = static_cast<uint32_t*>(std::malloc(size));
  } else if (size > alloc_bytes_) {
    // Grow with a quarter of headroom so a run of small growths reallocates rarely.
    int64_t roomy = int64_t{size} + size / 4;
    alloc_bytes_ = roomy > INT_MAX ? INT_MAX : static_cast<int>(roomy);
    void* grown = std::realloc(pixels_, alloc_bytes_);
    if (grown) {
      pixels_ = static_cast<uint32_t*>(grown);
    } else {
      std::free(pixels_);
      alloc_bytes_ = size;
      pixels_ = static_cast<uint32_t*>(std::malloc(size));
    }
  }
  if (!pixels_) {
    width_ = 0;
    height_ = 0;
  }
  return true;
}

void LICE_MemBitmap::mark_if_opaque() {
  uint32_t all = ~0u;
  const int count = pixels_ ? width_ * height_ : 0;
  for (int i = 0; i < count; ++i) {
    all &= pixels_[i];
  }
  known_opaque_ = count > 0 && all >> 24 == 255;
}
