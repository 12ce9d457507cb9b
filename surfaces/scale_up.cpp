/*
 * Enlarges src into dest by pixel replication: each scale-th destination row is widened from one
 * source row, then copied into the rows below it, with row_of keeping bottom-up surfaces in
 * picture order.
 */
#include "surfaces/scale_up.h"

#include <algorithm>

namespace {
// Maps picture row y to stored row: with height 10, a bottom-up row 0 is stored at 9.
uint32_t* row_of(LICE_IBitmap* surface, int y) {
  const int row = surface->is_bottom_up() ? surface->height() - 1 - y : y;
  return surface->pixels() + static_cast<long long>(row) * surface->row_stride();
}
}  // namespace

void scale_up(LICE_IBitmap* dest, LICE_IBitmap* src, int scale) {
  if (!dest || !src || scale < 1 || !dest->pixels() || !src->pixels()) return;
  // Clipped to dest: src 30 wide, scale 2, dest 50 wide gives 50.
  const int width = static_cast<int>(std::min<long long>(dest->width(), 1LL * src->width() * scale));
  const int height = static_cast<int>(std::min<long long>(dest->height(), 1LL * src->height() * scale));
  // One pass over the destination: each row widened once, its copies copied.
  const int whole = width / scale;  // source pixels whose square fits across
  for (int y = 0; y < height; y += scale) {
    const uint32_t* from = row_of(src, y / scale);
    uint32_t* to = row_of(dest, y);
    uint32_t* at = to;
    for (int x = 0; x < whole; ++x, at += scale) std::fill_n(at, scale, from[x]);
    // A clipped partial square: width 5, scale 2 leaves one pixel, taken from from[2]; index 0
    // only guards an empty fill.
    std::fill(at, to + width, from[whole < src->width() ? whole : 0]);
    // Repeats the widened row for the square's other rows, stopping at the clipped height.
    for (int copy = 1; copy < scale && y + copy < height; ++copy)
      std::copy(to, to + width, row_of(dest, y + copy));
  }
}
