/*
 * Checks the images built into the library against the skin image table. Each table entry must
 * load by its id at the listed width and height with opaque pixels. It then checks that loading
 * the window's skin fills every slot and that releasing it clears them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "lv2ui/embedded_skin.h"
#include "resources/skin_image_table.h"
#include "ui/window_layout.h"

namespace {
struct TableImage {
  unsigned short id;
  int width, height;
};
// Built from the same SKIN_IMAGES list as the library, one entry per image, so an image added to
// that list is checked without touching this test.
const TableImage table[] = {
#define TABLE_IMAGE(id, name, file, width, height) {id, width, height},
    SKIN_IMAGES(TABLE_IMAGE)
#undef TABLE_IMAGE
};
}  // namespace

// Every image of the table is in the library, decodes at its size and is opaque
// throughout, as the DLL's loader gives it.
TEST(EmbeddedSkin, EachImageOfTheTableDecodesOpaqueAtItsSize) {
  // The library's count must equal the number of table entries, so an image present on only one
  // side fails here.
  ASSERT_EQ(embedded_skin_image_count, int(sizeof table / sizeof table[0]));
  for (const TableImage& expected : table) {
    SCOPED_TRACE(expected.id);
    // The returned bitmap is owned by the caller; the unique_ptr deletes it at the end of each
    // pass.
    std::unique_ptr<LICE_MemBitmap> image(load_embedded_png(expected.id));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), expected.width);
    EXPECT_EQ(image->height(), expected.height);
    EXPECT_NE(image->opaque_pixels(), nullptr);
  }
  EXPECT_EQ(load_embedded_png(120), nullptr);  // not an image
}

TEST(EmbeddedSkin, FillsAndEmptiesTheWindowsSlots) {
  SkinImages images;
  load_embedded_skin(images);
  LICE_MemBitmap* const slots[] = {images.background,    images.knob,          images.close,
                                   images.close_pressed, images.about,         images.about_pressed,
                                   images.ebs_on,        images.ebs_pressed,   images.ebs_off,
                                   images.donate,        images.donate_pressed};
  for (LICE_MemBitmap* slot : slots) EXPECT_NE(slot, nullptr);
  EXPECT_EQ(images.background->width(), main_window_width);
  EXPECT_EQ(images.knob->width(), knob_width);
  // After release, the first and last slots are checked for null.
  release_embedded_skin(images);
  EXPECT_EQ(images.background, nullptr);
  EXPECT_EQ(images.donate_pressed, nullptr);
}
