// Feeds arbitrary bytes to the PNG decoder. Most inputs are first made
// self-consistent (chunk lengths fitted to the bytes there are, checksums
// recomputed) so mutations reach the chunk parsers and the image data instead
// of stopping at the first CRC check. Inputs whose size is a multiple of four
// go in untouched.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "surfaces/png_decode.h"

namespace {

uint32_t get_u32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put_u32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void make_consistent(std::vector<unsigned char>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    uint32_t length = get_u32(&png[at]);
    if (length > png.size() - at - 12) {
      length = static_cast<uint32_t>(png.size() - at - 12);
      put_u32(&png[at], length);
    }
    uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], 4 + length));
    put_u32(&png[at + 8 + length], crc);
    at += 12 + size_t(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) {
    return 0;
  }
  std::vector<unsigned char> png(data, data + size);
  if (size % 4 != 0) {
    make_consistent(png);
  }
  LICE_MemBitmap* surface = decode_png(png.data(), static_cast<int>(png.size()));
  if (surface) {
    // Touch every pixel so a surface smaller than it claims is caught.
    uint32_t sum = 0;
    for (int y = 0; y < surface->height(); ++y) {
      for (int x = 0; x < surface->width(); ++x) {
        sum += surface->pixels()[y * surface->row_stride() + x];
      }
    }
    if (surface->width() <= 0 || surface->height() <= 0 || surface->pixels() == nullptr) {
      __builtin_trap();
    }
    static volatile uint32_t sink;
    sink = sum;
    delete surface;
  }
  return 0;
}
