/*
 * Checks how LICE_MemBitmap sizes its storage. Sizes with no picture leave a null, 0x0 surface.
 * resize reports whether anything changed, grows with headroom, keeps its block when shrinking,
 * frees it on an empty size and allocates exactly when it starts again from nothing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "surfaces/lice_mem_bitmap.h"
#include "tests/native/surfaces/resize_cases.h"

TEST(MemBitmap, SizesWithoutAPictureHaveNoStorage) {
  // Includes products that only look positive after wrapping in 32 bits, and
  // negative times negative.
  const int sizes[][2] = {{0, 10}, {-3, 10}, {10, 0}, {-3, -10}, {65536, 65536}, {50000, 50000},
                          {INT_MAX, 2}};
  // For example, 65536 x 65536 is exactly 2^32 pixels, which wraps to zero in 32 bits.
  for (auto& size : sizes) {
    LICE_MemBitmap surface(size[0], size[1]);
    EXPECT_EQ(surface.pixels(), nullptr) << size[0] << "x" << size[1];
    EXPECT_EQ(surface.width(), 0);
    EXPECT_EQ(surface.height(), 0);
  }
}

TEST(MemBitmap, StorageGrowsWithHeadroomAndNeverShrinks) {
  LICE_MemBitmap surface(10, 10);
  ASSERT_NE(surface.pixels(), nullptr);
  // 10 x 10 pixels of 4 bytes is exactly 400, with no headroom on the first allocation.
  EXPECT_EQ(surface.alloc_bytes(), 400);
  for (int i = 0; i < 100; ++i) {
    surface.pixels()[i] = 0xFF000000u + i;
  }

  EXPECT_TRUE(surface.resize(20, 10));
  // 20 x 10 needs 800 bytes; 1000 are held, the rest being headroom for later growth.
  EXPECT_EQ(surface.alloc_bytes(), 1000);
  EXPECT_EQ(surface.row_stride(), 20);
  for (int i = 0; i < 100; ++i) {
    // Word i keeps its index although the stride went from 10 to 20, so growth does not move old
    // rows into the new layout.
    ASSERT_EQ(surface.pixels()[i], 0xFF000000u + i) << "bytes kept in place across growth";
  }

  uint32_t* grown = surface.pixels();
  EXPECT_TRUE(surface.resize(10, 10));
  EXPECT_EQ(surface.alloc_bytes(), 1000);
  // Shrinking keeps both the block and its byte count.
  EXPECT_EQ(surface.pixels(), grown);
  EXPECT_EQ(surface.row_stride(), 10);
  EXPECT_EQ(surface.width(), 10);
  EXPECT_EQ(surface.height(), 10);
}

TEST(MemBitmap, ResizeToTheSameSizeChangesNothing) {
  LICE_MemBitmap surface(7, 3);
  uint32_t* pixels = surface.pixels();
  // An unchanged size returns false and keeps the 7 x 3 x 4 = 84 bytes.
  EXPECT_FALSE(surface.resize(7, 3));
  EXPECT_EQ(surface.pixels(), pixels);
  EXPECT_EQ(surface.alloc_bytes(), 84);
}

TEST(MemBitmap, ResizeCases) { check_resize_cases<LICE_MemBitmap>(); }

TEST(MemBitmap, ResizeToNothingFreesAndBackAllocatesExactly) {
  LICE_MemBitmap surface(10, 10);
  EXPECT_TRUE(surface.resize(0, 5));
  EXPECT_EQ(surface.alloc_bytes(), 0);

  EXPECT_TRUE(surface.resize(3, 3));
  ASSERT_NE(surface.pixels(), nullptr);
  // Starting again from nothing, the allocation is exact, 3 x 3 x 4 = 36, with no headroom.
  EXPECT_EQ(surface.alloc_bytes(), 36);

  // A size whose byte count does not fit 32 bits is no picture, not a short block.
  EXPECT_TRUE(surface.resize(50000, 50000));
  EXPECT_EQ(surface.pixels(), nullptr);
  EXPECT_EQ(surface.width(), 0);
}
