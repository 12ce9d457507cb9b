/*
 * Checks blit and draw_image, which combine a source surface into a destination at a point,
 * optionally through a source rectangle, with an opacity and a mode number. Single-pixel cases on
 * 1x1 LICE_MemBitmaps pin down each mode's arithmetic. GuardedBitmaps catch any write outside the
 * destination and let clipping be checked against both surfaces in top-down and bottom-up row
 * orders. A seeded random sweep of extreme coordinates checks that clipping never reaches memory
 * outside either surface. The last tests hold copy by alpha to copied_by_alpha and fix the order
 * in which a surface copied onto itself is read and written.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "surfaces/blit.h"
#include "surfaces/lice_mem_bitmap.h"
#include "tests/native/surfaces/copy_by_alpha_reference.h"
#include "tests/native/surfaces/test_bitmaps.h"

namespace {

// One mode's expected result for one source pixel drawn on one destination pixel, every pixel
// written as an 0xAARRGGBB word.
struct PixelCase {
  const char* what;
  // Only the bits in 0x100FF count, so 0x7FF10000 acts as 0x10000 and 0x20001 as 1. In the channel
  // copies the low two bits pick the source byte and the next two pick the destination byte,
  // counted from blue as 0. So 0xF6 (0xF0 | 2 | 1 << 2) moves the source's red, 0x02, into the
  // destination's green: 0xAABBCCDD becomes 0xAABB02DD.
  int mode;
  // Zero draws nothing in any mode, and so does a negative weight in copy mode; the channel copies
  // treat any positive weight, even 0.001, as full.
  float opacity;
  uint32_t src, dest, expected;
};

// Builds both surfaces afresh on each call, so calling it a second time for the failure message
// gives the same value.
uint32_t blit_one(const PixelCase& c) {
  LICE_MemBitmap src(1, 1), dest(1, 1);
  src.pixels()[0] = c.src;
  dest.pixels()[0] = c.dest;
  blit(&dest, &src, 0, 0, nullptr, c.opacity, c.mode);
  return dest.pixels()[0];
}

}  // namespace

TEST(Blit, EachModeCombinesOnePixel) {
  // Worked example of the first case: alpha 128 gives e = 127, so red is 200 + (100 - 200) * 127 /
  // 256 = 200 - 49 = 151 (0x97) and alpha is 128 + (255 - 128) * 127 / 256 = 191 (0xBF). Copy at
  // 0.25 gives 200 * 0.25 + 100 * 0.75 = 125 (0x7D) per byte. Add at 0.5 gives 100 + 200 * 0.5 =
  // 200, while at 1.0 the sum of 300 clamps to 255. Dodge with source 128 doubles 100 to 200, and
  // multiplying 200 by 100 lands on 78 (0x4E).
  const PixelCase cases[] = {
      {"copy by alpha, alpha 128: 151 red", 0x10000, 1.0f, 0x80C8C8C8, 0xFF646464, 0xBF979797},
      {"copy by alpha, alpha 0 leaves the destination", 0x10000, 1.0f, 0x00FFFFFF, 0xFF123456, 0xFF123456},
      {"copy by alpha, alpha 255 copies", 0x10000, 1.0f, 0xFF102030, 0x00ABCDEF, 0xFF102030},
      {"copy by alpha at 0.5", 0x10000, 0.5f, 0xFFC8C8C8, 0xFF646464, 0xFF969696},
      {"bits outside 0x100FF are ignored", 0x7FF10000, 1.0f, 0x80C8C8C8, 0xFF646464, 0xBF979797},
      {"copy at 1.0 copies alpha too", 0, 1.0f, 0x00123456, 0xFFFFFFFF, 0x00123456},
      {"copy at 0.5 halves and adds", 0, 0.5f, 0xFFFFFFFF, 0xFF000000, 0xFE7F7F7F},
      {"copy at 0.25", 0, 0.25f, 0xC8C8C8C8, 0x64646464, 0x7D7D7D7D},
      {"copy at a negative opacity draws nothing", 0, -0.5f, 0xC8C8C8C8, 0x64646464, 0x64646464},
      {"add", 1, 0.5f, 0xC8C8C8C8, 0x64646464, 0xC8C8C8C8},
      {"add clamps", 1, 1.0f, 0xC8C8C8C8, 0x64646464, 0xFFFFFFFF},
      {"0x20001 is add", 0x20001, 0.5f, 0xC8C8C8C8, 0x64646464, 0xC8C8C8C8},
      {"mode 6 draws nothing", 6, 0.5f, 0xC8C8C8C8, 0x64646464, 0x64646464},
      {"dodge", 2, 1.0f, 0x80808080, 0x64646464, 0xC8C8C8C8},
      {"dodge at full source saturates", 2, 1.0f, 0xFFFFFFFF, 0x00010001, 0x00FF00FF},
      {"multiply", 3, 1.0f, 0xC8C8C8C8, 0x64646464, 0x4E4E4E4E},
      {"overlay", 4, 1.0f, 0xFFFFFFFF, 0x64646464, 0xA0A0A0A0},
      {"hsv round trip 200/100/50 -> 200/99/50, alpha from source", 5, 1.0f, 0x80808080, 0xFFC86432,
       0x80C86332},
      {"hsv moves the hue by the source's red", 5, 1.0f, 0xFFFF8080, 0xFFFF0000, 0xFF00FFF7},
      {"add by alpha skips alpha 0", 0x10001, 1.0f, 0x00C8C8C8, 0x64646464, 0x64646464},
      {"add by alpha weighs by alpha", 0x10001, 1.0f, 0x7FC8C8C8, 0x64646464, 0xA3C8C8C8},
      {"multiply by alpha skips alpha 0", 0x10003, 1.0f, 0x00000000, 0x64646464, 0x64646464},
      {"channel copy: source alpha into destination blue", 0xF3, 1.0f, 0x7F010203, 0x11223344,
       0x1122337F},
      {"channel copy ignores the weight", 0xF6, 0.001f, 0x00020000, 0xAABBCCDD, 0xAABB02DD},
  };
  for (const PixelCase& c : cases) {
    EXPECT_EQ(blit_one(c), c.expected) << c.what << std::hex << " got 0x" << blit_one(c);
  }
}

// Covers the plain modes, their by-alpha forms (0x10000 added) and the channel copies; source and
// destination pixels all differ, so any write would show.
TEST(Blit, OpacityZeroDrawsNothingInAnyMode) {
  const int modes[] = {0, 1, 2, 3, 4, 5, 0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005,
                       0xF0, 0xF3, 0xFF};
  for (int mode : modes) {
    LICE_MemBitmap src(2, 2), dest(2, 2);
    for (int i = 0; i < 4; ++i) {
      src.pixels()[i] = 0xFF808080u + i * 0x01030507u;
      dest.pixels()[i] = 0x40302010u * (i + 1);
    }
    blit(&dest, &src, 0, 0, nullptr, 0.0f, mode);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dest.pixels()[i], 0x40302010u * (i + 1)) << "mode 0x" << std::hex << mode;
    }
  }
}

// Null surfaces and 0x0 surfaces, in either role and through draw_image too, must each leave the
// destination at zero.
TEST(Blit, AbsentSurfacesDrawNothing) {
  LICE_MemBitmap src(2, 2), dest(2, 2), empty(0, 0);
  src.pixels()[0] = src.pixels()[1] = src.pixels()[2] = src.pixels()[3] = 0xFFFFFFFF;
  dest.pixels()[0] = dest.pixels()[1] = dest.pixels()[2] = dest.pixels()[3] = 0;
  blit(&dest, nullptr, 0, 0, nullptr, 1.0f, 0x10000);
  blit(nullptr, &src, 0, 0, nullptr, 1.0f, 0x10000);
  blit(&dest, &empty, 0, 0, nullptr, 1.0f, 0);
  blit(&empty, &src, 0, 0, nullptr, 1.0f, 0);
  draw_image(&dest, &empty, 0, 0, 2, 2, 1.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dest.pixels()[i], 0u);
  }
}

namespace {

// Source pixel (x, y) as a word that names its place.
uint32_t source_word(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x + 1); }

// Expected placement of the 15x10 source in a 40x12 destination, either through a rectangle given
// as left, top, right, bottom or, when `whole` is set, the entire source.
struct ClipCase {
  const char* what;
  bool whole;  // no source rectangle
  BlitRect rect;
  int dest_x, dest_y;
  // Where the source lands: destination columns from first_x, source columns
  // from src_x, `cols` of them; likewise for rows. cols 0 means nothing drawn.
  int first_x, src_x, cols, first_y, src_y, rows;
};

}  // namespace

// Deriving the expected numbers: a rect left of -5 at dest_x 20 is cut to 0 and moves the landing
// point 5 right, to 25. dest_x -3 skips 3 source columns and draws the remaining 12 from column 0.
// At (30, 5) only 40 - 30 = 10 columns and 12 - 5 = 7 rows fit. The 4x2 rect {2, 3, 6, 5} at (-1,
// -1) loses a column and a row, giving 3 columns from source x 3 and 1 row from source y 4.
TEST(Blit, ClipsAgainstSourceAndDestinationInEitherRowOrder) {
  const ClipCase cases[] = {
      {"negative rect left moves the point", false, {-5, 0, 10, 10}, 20, 0, 25, 0, 10, 0, 0, 10},
      {"negative dest_x cuts the source", true, {}, -3, 0, 0, 3, 12, 0, 0, 10},
      {"rect right past the source is cut", false, {0, 0, 100, 10}, 0, 0, 0, 0, 15, 0, 0, 10},
      {"cut at the destination's right and bottom", true, {}, 30, 5, 30, 0, 10, 5, 0, 7},
      {"dest_x equal to the width draws nothing", true, {}, 40, 0, 0, 0, 0, 0, 0, 0},
      {"dest_y equal to the height draws nothing", true, {}, 0, 12, 0, 0, 0, 0, 0, 0},
      {"inner rect at a negative point", false, {2, 3, 6, 5}, -1, -1, 0, 3, 3, 0, 4, 1},
      {"rect starting above-left of the source", false, {-5, -5, 3, 3}, 0, 0, 5, 0, 3, 5, 0, 3},
      {"rect beyond the source draws nothing", false, {20, 0, 30, 5}, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  // Every source pixel holds source_word of its own place, so an offset wrong in either direction
  // yields a wrong word.
  LICE_MemBitmap src(15, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 15; ++x) {
      src.pixels()[y * 15 + x] = source_word(x, y);
    }
  }
  // Each case gets a fresh destination in both row orders, and the expected picture is the same in
  // both.
  for (bool bottom_up : {false, true}) {
    for (const ClipCase& c : cases) {
      GuardedBitmap dest(40, 12, bottom_up);
      blit(&dest, &src, c.dest_x, c.dest_y, c.whole ? nullptr : &c.rect, 1.0f, 0);
      // Stops the case before its pixels are read if the blit wrote outside the destination.
      ASSERT_TRUE(dest.guards_intact()) << c.what;
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 40; ++x) {
          // Inside the drawn block a pixel maps back to source (src_x + x - first_x, src_y + y -
          // first_y); everywhere else it must still be 0, which source_word, with its 0xFF alpha,
          // never produces.
          bool drawn = c.cols > 0 && x >= c.first_x && x < c.first_x + c.cols && y >= c.first_y &&
                       y < c.first_y + c.rows;
          uint32_t expected = drawn ? source_word(c.src_x + x - c.first_x, c.src_y + y - c.first_y) : 0;
          ASSERT_EQ(dest.at(x, y), expected)
              << c.what << (bottom_up ? " (bottom-up)" : "") << " at " << x << "," << y;
        }
      }
    }
  }
}

// The values sit where sums and differences of coordinates overflow int, or fall just inside or
// outside the 15x10 source and the 40x12 destination.
TEST(Blit, ExtremeCoordinatesNeverReachOutsideEitherSurface) {
  const int values[] = {INT_MIN, INT_MIN + 1, -1000000000, -20, -1, 0, 1, 7, 14, 15, 39, 40,
                        1000000000, INT_MAX - 1, INT_MAX};
  const int count = sizeof values / sizeof values[0];
  // Fixed seed, so a failing round repeats with the same coordinates.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, count - 1);
  for (int round = 0; round < 20000; ++round) {
    // Bits 0 and 1 of the round pick each surface's row order, bit 2 picks copy or copy by alpha,
    // and bit 3 picks full or 0.7 opacity; every seventh round ignores the rectangle.
    bool src_bottom_up = round & 1, dest_bottom_up = round & 2;
    GuardedBitmap src(15, 10, src_bottom_up), dest(40, 12, dest_bottom_up);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 15; ++x) {
        src.at(x, y) = source_word(x, y);
      }
    }
    BlitRect rect{values[pick(random)], values[pick(random)], values[pick(random)], values[pick(random)]};
    int dest_x = values[pick(random)], dest_y = values[pick(random)];
    bool whole = round % 7 == 0;
    int mode = round & 4 ? 0x10000 : 0;
    float opacity = round & 8 ? 1.0f : 0.7f;
    blit(&dest, &src, dest_x, dest_y, whole ? nullptr : &rect, opacity, mode);
    ASSERT_TRUE(dest.guards_intact()) << "round " << round;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 40; ++x) {
        // Finding the guard word in the destination means the blit copied from the source's guard
        // area rather than from its pixels.
        ASSERT_NE(dest.at(x, y), GuardedBitmap::guard) << "read outside the source, round " << round;
      }
    }
  }
}

// The picture goes from top-down to bottom-up, to another bottom-up surface, then back to
// top-down, and must read the same in each. With every pixel opaque, copy by alpha has e = 0 and
// must reproduce the source exactly.
TEST(Blit, CopiesBetweenRowOrdersKeepThePictureUpright) {
  const int w = 5, h = 4;
  LICE_MemBitmap top_down(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      top_down.pixels()[y * w + x] = source_word(x, y);
    }
  }
  for (int mode : {0, blit_copy_by_alpha}) {
    BottomUpBitmap bottom_up(w, h), other_bottom_up(w, h);
    LICE_MemBitmap back(w, h);
    blit(&bottom_up, &top_down, 0, 0, nullptr, 1.0f, mode);
    blit(&other_bottom_up, &bottom_up, 0, 0, nullptr, 1.0f, mode);
    blit(&back, &other_bottom_up, 0, 0, nullptr, 1.0f, mode);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(bottom_up.at(x, y), source_word(x, y)) << "mode " << mode;
        ASSERT_EQ(other_bottom_up.at(x, y), source_word(x, y)) << "mode " << mode;
        ASSERT_EQ(back.pixels()[y * w + x], source_word(x, y)) << "mode " << mode;
      }
    }
  }
}

// Plain copy within one surface reads the source as it stood before the copy. Shifting 1, 2, 3, 4
// right by one therefore gives 1, 1, 2, 3, 4, unlike copy by alpha further down.
TEST(Blit, OverlappingCopyWithinOneSurface) {
  LICE_MemBitmap row(5, 1);
  for (int x = 0; x < 5; ++x) {
    row.pixels()[x] = x + 1;
  }
  BlitRect first_four{0, 0, 4, 1};
  blit(&row, &row, 1, 0, &first_four, 1.0f, 0);
  const uint32_t expected[] = {1, 1, 2, 3, 4};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(row.pixels()[x], expected[x]);
  }
}

// Copies the image's top-left 2x2 block to (1, 1) by alpha. Odd image indices are opaque blue and
// replace the green, while even ones have alpha 0 and leave it; `covered` recomputes that image
// index, (y - 1) * 4 + (x - 1), from the destination position.
TEST(Blit, DrawImageCopiesTheTopLeftRegionByAlpha) {
  LICE_MemBitmap image(4, 4), dest(4, 4);
  for (int i = 0; i < 16; ++i) {
    image.pixels()[i] = i % 2 ? 0xFF0000FFu : 0x00FFFFFFu;  // opaque blue, transparent white
    dest.pixels()[i] = 0xFF00FF00u;
  }
  draw_image(&dest, &image, 1, 1, 2, 2, 1.0f);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      bool covered = x >= 1 && x < 3 && y >= 1 && y < 3 && (((y - 1) * 4 + (x - 1)) % 2);
      EXPECT_EQ(dest.pixels()[y * 4 + x], covered ? 0xFF0000FFu : 0xFF00FF00u) << x << "," << y;
    }
  }
}

// Opaque rows are copied whole, so a single pixel that is not opaque must be
// seen wherever it sits: the first or last of a row, either side of every
// eight-pixel boundary, in rows of every width around those boundaries; and
// in white rows, where only the alpha byte tells the pixels apart.
TEST(Blit, CopyByAlphaSeesEveryPixelThatIsNotOpaque) {
  // Width 202 spans many eight-pixel steps; the alphas run from fully transparent to one short of
  // opaque.
  const int widths[] = {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 202};
  const uint32_t alphas[] = {0x00, 0x01, 0x80, 0xFE};
  std::mt19937 random(7);
  for (int w : widths) {
    for (uint32_t a : alphas) {
      // Visits each position twice: first in rows of random colours, then, once odd reaches w, in
      // all-white rows. The odd pixel always sits in the second row.
      for (int odd = 0; odd < 2 * w; ++odd) {
        const bool white = odd >= w;
        const auto colour = [&] { return white ? 0xFFFFFFu : uint32_t(random() & 0xFFFFFF); };
        // The third argument builds the destination bottom-up, so the opaque-row path must also
        // cross row orders.
        GuardedBitmap src(w, 2), dest(w, 2, true);
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < w; ++x) {
            src.at(x, y) = 0xFF000000u | colour();
            dest.at(x, y) = uint32_t(random());
          }
        }
        src.at(odd % w, 1) = a << 24 | colour();
        // Keeps the destination as it was, so each expected pixel is copied_by_alpha of the source
        // pixel and the old destination pixel.
        GuardedBitmap before = dest;
        blit(&dest, &src, 0, 0, nullptr, 1.0f, blit_copy_by_alpha);
        ASSERT_TRUE(dest.guards_intact());
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < w; ++x) {
            ASSERT_EQ(dest.at(x, y), copied_by_alpha(src.at(x, y), before.at(x, y)))
                << "width " << w << ", alpha " << a << " at " << odd << "; pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(Blit, CopyByAlphaOntoItselfGoesPixelByPixelInOrder) {
  // Each pixel reads the source after the pixels before it were written, so
  // an opaque run shifted right by one repeats its first pixel.
  LICE_MemBitmap row(12, 1);
  for (int x = 0; x < 12; ++x) {
    row.pixels()[x] = 0xFF000000u | uint32_t(x + 1);
  }
  BlitRect first_eleven{0, 0, 11, 1};
  // Every pixel is opaque and opacity is 1.0, so each write is an exact copy and the result
  // depends only on the order of reads and writes.
  blit(&row, &row, 1, 0, &first_eleven, 1.0f, blit_copy_by_alpha);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(row.pixels()[x], 0xFF000001u) << x;
  }
}
