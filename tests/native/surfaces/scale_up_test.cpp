/*
 * Checks scale_up on memory bitmaps. Each source pixel must become a scale-by-scale square in the
 * destination, and destination pixels past the scaled picture must keep their old value. A missing
 * surface or a scale of zero must leave the destination alone.
 */
#include "surfaces/scale_up.h"

#include <gtest/gtest.h>

#include "surfaces/lice_mem_bitmap.h"

namespace {
// A 3 x 2 picture whose every pixel differs, by its coordinates.
uint32_t colour(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 8 | x); }
}  // namespace

TEST(ScaleUp, EverySourcePixelBecomesASquareClippedToTheDestination) {
  LICE_MemBitmap source(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.pixels()[y * 3 + x] = colour(x, y);
  // {3, 7, 5} cuts the 9 x 6 result down to 7 x 5. {2, 8, 5} must leave columns 6 and 7 and row 4
  // untouched.
  const struct {
    int scale, dest_width, dest_height;
  } cases[] = {{1, 3, 2}, {2, 6, 4}, {3, 9, 6}, {3, 7, 5} /* clipped */, {2, 8, 5} /* larger: the rest kept */};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " into " << c.dest_width << "x" << c.dest_height);
    LICE_MemBitmap dest(c.dest_width, c.dest_height);
    const uint32_t untouched = 0x12345678u;
    for (int i = 0; i < c.dest_width * c.dest_height; ++i) dest.pixels()[i] = untouched;
    scale_up(&dest, &source, c.scale);
    for (int y = 0; y < c.dest_height; ++y) {
      for (int x = 0; x < c.dest_width; ++x) {
        // A pixel is covered inside source size times scale, and then it shows source pixel (x /
        // scale, y / scale): at scale 3, (7, 4) shows source (2, 1).
        const bool covered = x < 3 * c.scale && y < 2 * c.scale;
        ASSERT_EQ(dest.pixels()[y * c.dest_width + x], covered ? colour(x / c.scale, y / c.scale) : untouched)
            << x << "," << y;
      }
    }
  }
}

TEST(ScaleUp, NothingHappensWithoutSurfacesOrAScale) {
  LICE_MemBitmap source(2, 2), dest(4, 4);
  for (int i = 0; i < 16; ++i) dest.pixels()[i] = 7;
  scale_up(&dest, nullptr, 2);
  scale_up(nullptr, &source, 2);
  scale_up(&dest, &source, 0);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(dest.pixels()[i], 7u);
}
