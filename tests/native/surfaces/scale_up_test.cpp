#include <gtest/gtest.h>

#include <cstdint>

#include "surfaces/lice_mem_bitmap.h"
#include "surfaces/scale_up.h"
#include "tests/native/surfaces/test_bitmaps.h"

namespace {

// A source whose every pixel names its place: 0xFF00YYXX.
void fill_with_places(LICE_IBitmap& src) {
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) src.pixels()[y * src.row_stride() + x] = 0xFF000000u | y << 8 | x;
  }
}

struct ScaleCase {
  const char* what;
  int src_w, src_h, factor, dest_w, dest_h;
  bool dest_bottom_up;
};

}  // namespace

TEST(ScaleUp, EveryDestinationPixelTakesItsSquaresSourcePixel) {
  const ScaleCase cases[] = {
      {"factor 1 is an exact copy", 5, 4, 1, 5, 4, false},
      {"factor 2 fills the destination", 5, 4, 2, 10, 8, false},
      {"factor 3 into a bottom-up destination", 4, 3, 3, 12, 9, true},
      {"the picture is clipped at a smaller destination", 5, 4, 3, 7, 5, false},
      {"a larger destination keeps its pixels beyond the picture", 3, 2, 2, 9, 7, false},
      {"a huge factor clips instead of overflowing", 2, 2, 1 << 30, 3, 3, false},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    LICE_MemBitmap src(c.src_w, c.src_h);
    fill_with_places(src);
    GuardedBitmap dest(c.dest_w, c.dest_h, c.dest_bottom_up);
    for (int y = 0; y < c.dest_h; ++y) {
      for (int x = 0; x < c.dest_w; ++x) dest.at(x, y) = 0x12345678;
    }
    scale_up(&dest, &src, c.factor);
    for (int y = 0; y < c.dest_h; ++y) {
      for (int x = 0; x < c.dest_w; ++x) {
        const bool covered = int64_t{x} < int64_t{c.src_w} * c.factor && int64_t{y} < int64_t{c.src_h} * c.factor;
        const uint32_t expected = covered ? 0xFF000000u | (y / c.factor) << 8 | x / c.factor : 0x12345678u;
        ASSERT_EQ(dest.at(x, y), expected) << "at " << x << ", " << y;
      }
    }
    EXPECT_TRUE(dest.guards_intact());
  }
}

TEST(ScaleUp, ReadsABottomUpSourceTopFirst) {
  BottomUpBitmap src(2, 2);
  src.at(0, 0) = 1, src.at(1, 0) = 2, src.at(0, 1) = 3, src.at(1, 1) = 4;
  LICE_MemBitmap dest(4, 4);
  scale_up(&dest, &src, 2);
  const uint32_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dest.pixels()[i], expected[i]) << i;
}

TEST(ScaleUp, DoesNothingWithoutBothSurfacesOrBelowFactorOne) {
  LICE_MemBitmap src(2, 2), dest(2, 2);
  fill_with_places(src);
  for (int i = 0; i < 4; ++i) dest.pixels()[i] = 7;
  scale_up(&dest, &src, 0);
  scale_up(&dest, &src, -2);
  scale_up(&dest, nullptr, 1);
  scale_up(nullptr, &src, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dest.pixels()[i], 7u);
}
