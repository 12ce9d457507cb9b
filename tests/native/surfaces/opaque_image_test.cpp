// A decoded opaque image is copied by alpha without its alphas being looked
// at. The copy must still be the formula's, and an image changed after it was
// decoded must be looked at again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "surfaces/blit.h"
#include "surfaces/png_decode.h"
#include "tests/native/surfaces/copy_by_alpha_reference.h"
#include "tests/native/surfaces/png_fixture.h"
#include "tests/native/surfaces/test_bitmaps.h"

namespace {

// A w x h 8-bit RGB image of random colours, decoded: opaque and marked so.
std::unique_ptr<LICE_MemBitmap> decoded_opaque_image(int w, int h, std::mt19937& random) {
  std::vector<uint8_t> rows(size_t(w) * h * 3);
  for (uint8_t& byte : rows) byte = uint8_t(random());
  const std::vector<unsigned char> png = encode_png({w, h, PNG_COLOR_TYPE_RGB, 8}, rows);
  return std::unique_ptr<LICE_MemBitmap>(decode_png(png.data(), int(png.size())));
}

// Blits `src` (a rectangle of it, at dest_x, dest_y) by alpha onto a
// destination of random pixels and checks every destination pixel against
// the formula. The source pixels are read beforehand without pixels(), which
// would drop the mark under test.
void expect_copy_follows_formula(LICE_MemBitmap& src, int dest_x, int dest_y, BlitRect rect, bool bottom_up,
                                 std::mt19937& random, const char* what) {
  const int w = src.width(), h = src.height();
  const uint32_t* readable = src.opaque_pixels() ? src.opaque_pixels() : src.pixels();
  const std::vector<uint32_t> source(readable, readable + size_t(w) * h);
  GuardedBitmap dest(w + 4, h + 4, bottom_up);
  for (int y = 0; y < h + 4; ++y) {
    for (int x = 0; x < w + 4; ++x) dest.at(x, y) = uint32_t(random());
  }
  GuardedBitmap before = dest;
  blit(&dest, &src, dest_x, dest_y, &rect, 1.0f, blit_copy_by_alpha);
  ASSERT_TRUE(dest.guards_intact()) << what;
  for (int y = 0; y < h + 4; ++y) {
    for (int x = 0; x < w + 4; ++x) {
      const int sx = x - dest_x + rect.left, sy = y - dest_y + rect.top;
      const bool covered = sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom;
      const uint32_t expected =
          covered ? copied_by_alpha(source[size_t(sy) * w + sx], before.at(x, y)) : before.at(x, y);
      ASSERT_EQ(dest.at(x, y), expected) << what << "; pixel " << x << "," << y;
    }
  }
}

}  // namespace

TEST(OpaqueImage, DecodedOpaqueImageCopiesAsTheFormulaSays) {
  std::mt19937 random(25);
  const int widths[] = {1, 9, 202};
  for (int w : widths) {
    auto image = decoded_opaque_image(w, 5, random);
    ASSERT_TRUE(image);
    ASSERT_NE(image->opaque_pixels(), nullptr) << "width " << w;
    // Whole, cut at the destination's edges, and a part from inside.
    expect_copy_follows_formula(*image, 0, 0, {0, 0, w, 5}, false, random, "whole");
    expect_copy_follows_formula(*image, 3, 2, {0, 0, w, 5}, true, random, "moved, bottom-up destination");
    expect_copy_follows_formula(*image, 1, 1, {w / 3, 1, w - w / 3, 4}, false, random, "part");
    // Onto a surface of its own width: the rows follow one another in both.
    LICE_MemBitmap same_width(w, 7);
    for (int i = 0; i < w * 7; ++i) same_width.pixels()[i] = uint32_t(random());
    blit(&same_width, image.get(), 0, 2, nullptr, 1.0f, blit_copy_by_alpha);
    const uint32_t* source = image->opaque_pixels();
    for (int i = 0; i < w * 5; ++i) ASSERT_EQ(same_width.pixels()[2 * w + i], source[i]) << "same width, " << i;
    EXPECT_NE(image->opaque_pixels(), nullptr) << "being copied from leaves the mark";
  }
}

// Every way the product can write an image's pixels after decoding: each
// leaves one pixel that is not opaque, which a copy must then weigh.
TEST(OpaqueImage, ImageWrittenAfterDecodingIsTestedAgain) {
  struct Change {
    const char* what;
    std::function<void(LICE_MemBitmap&)> apply;
  };
  const Change changes[] = {
      {"written through pixels()", [](LICE_MemBitmap& image) { image.pixels()[7] = 0x00123456u; }},
      {"drawn on by a blit",
       [](LICE_MemBitmap& image) {
         LICE_MemBitmap half(1, 1);
         half.pixels()[0] = 0x80FF0000u;
         blit(&image, &half, 7, 0, nullptr, 1.0f, blit_copy_by_alpha);
       }},
      {"blitted onto itself, blue into alpha",
       [](LICE_MemBitmap& image) {
         const BlitRect one{2, 0, 3, 1};
         blit(&image, &image, 7, 0, &one, 1.0f, 0xF0 | 0 | 3 << 2);
       }},
  };
  std::mt19937 random(4);
  for (const Change& change : changes) {
    auto image = decoded_opaque_image(16, 3, random);
    ASSERT_TRUE(image && image->opaque_pixels());
    change.apply(*image);
    EXPECT_EQ(image->opaque_pixels(), nullptr) << change.what;
    ASSERT_NE(image->pixels()[7] >> 24, 255u) << change.what << ": the change left an opaque pixel";
    expect_copy_follows_formula(*image, 0, 0, {0, 0, 16, 3}, false, random, change.what);
  }

  auto resized = decoded_opaque_image(16, 3, random);
  ASSERT_TRUE(resized && resized->opaque_pixels());
  resized->resize(32, 3);  // new pixels the decoder never wrote
  EXPECT_EQ(resized->opaque_pixels(), nullptr) << "resized";

  LICE_MemBitmap written_by_hand(4, 1);
  for (int x = 0; x < 4; ++x) written_by_hand.pixels()[x] = 0xFF000000u;
  EXPECT_EQ(written_by_hand.opaque_pixels(), nullptr) << "only a decoded image is marked";
}

TEST(OpaqueImage, DecodedImageCopiedOntoItselfGoesPixelByPixelInOrder) {
  // Shifted right by one, each pixel reads what the one before it wrote: the
  // row becomes its first pixel throughout, as for any surface.
  std::mt19937 random(12);
  auto row = decoded_opaque_image(12, 1, random);
  ASSERT_TRUE(row && row->opaque_pixels());
  const uint32_t first = row->opaque_pixels()[0];
  const BlitRect first_eleven{0, 0, 11, 1};
  blit(row.get(), row.get(), 1, 0, &first_eleven, 1.0f, blit_copy_by_alpha);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(row->pixels()[x], first) << x;
}
