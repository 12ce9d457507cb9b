#include "surfaces/scale_up.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
// Row y of the picture, counted from the top, wherever the surface stores it.
template <typename Pixel>
Pixel* row_of(Pixel* first, LICE_IBitmap* surface, int y) {
  const int stored = surface->is_bottom_up() ? surface->height() - 1 - y : y;
  return first + static_cast<ptrdiff_t>(stored) * surface->row_stride();
}
}  // namespace

void scale_up(LICE_IBitmap* dest, LICE_IBitmap* src, int factor) {
  if (!dest || !src || factor < 1) {
    return;
  }
  const uint32_t* const src_first = src->opaque_pixels() ? src->opaque_pixels() : src->pixels();
  uint32_t* const dest_first = dest->pixels();
  if (!src_first || !dest_first) {
    return;
  }
  // Widths and heights in 64 bits: a huge factor must clip, not overflow.
  const int cols = static_cast<int>(std::min<int64_t>(dest->width(), int64_t{src->width()} * factor));
  const int rows = static_cast<int>(std::min<int64_t>(dest->height(), int64_t{src->height()} * factor));
  for (int y = 0; y < rows; ++y) {
    const uint32_t* s = row_of(src_first, src, y / factor);
    uint32_t* d = row_of(dest_first, dest, y);
    // Each source pixel fills a run of factor destination pixels; the last run may be cut.
    for (int x = 0, sx = 0; x < cols; ++sx) {
      const uint32_t pixel = s[sx];
      const int run_end = std::min(cols, x + factor);
      for (; x < run_end; ++x) d[x] = pixel;
    }
  }
}
