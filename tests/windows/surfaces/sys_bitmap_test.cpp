#include <windows.h>

#include <gtest/gtest.h>

#include "surfaces/lice_sys_bitmap.h"
#include "tests/native/surfaces/resize_cases.h"

namespace {

// The DIB section currently selected into the surface's device context.
DIBSECTION selected_section(LICE_SysBitmap& surface) {
  DIBSECTION section = {};
  HGDIOBJ bitmap = GetCurrentObject(surface.device_context(), OBJ_BITMAP);
  GetObject(bitmap, sizeof section, &section);
  return section;
}

}  // namespace

TEST(SysBitmap, IsATopDownSectionInItsOwnDeviceContext) {
  LICE_SysBitmap surface(4, 3);
  ASSERT_NE(surface.device_context(), nullptr);
  ASSERT_NE(surface.pixels(), nullptr);
  EXPECT_FALSE(surface.is_bottom_up());
  EXPECT_EQ(surface.row_stride(), 4);
  DIBSECTION section = selected_section(surface);
  EXPECT_EQ(section.dsBm.bmBits, surface.pixels());
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);

  // The first stored row is the picture's top row, as GDI sees it.
  for (int i = 0; i < 12; ++i) surface.pixels()[i] = 0xFF000000;
  surface.pixels()[0] = 0xFFFF0000;       // red at the top left
  surface.pixels()[2 * 4 + 3] = 0xFF0000FF;  // blue at the bottom right
  GdiFlush();
  EXPECT_EQ(GetPixel(surface.device_context(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(surface.device_context(), 3, 2), RGB(0, 0, 255));
}

TEST(SysBitmap, ShrinkingKeepsTheSectionAndGrowingReplacesIt) {
  LICE_SysBitmap surface(100, 100);
  uint32_t* pixels = surface.pixels();
  ASSERT_NE(pixels, nullptr);

  EXPECT_TRUE(surface.resize(50, 60));
  EXPECT_EQ(surface.pixels(), pixels);
  EXPECT_EQ(surface.row_stride(), 100);
  EXPECT_EQ(surface.width(), 50);
  EXPECT_EQ(surface.height(), 60);

  EXPECT_FALSE(surface.resize(50, 60));
  EXPECT_EQ(surface.pixels(), pixels);

  EXPECT_TRUE(surface.resize(120, 50));
  ASSERT_NE(surface.pixels(), nullptr);
  EXPECT_EQ(surface.row_stride(), 120);
  EXPECT_EQ(selected_section(surface).dsBmih.biWidth, 120);
  EXPECT_EQ(selected_section(surface).dsBm.bmHeight, 50);
  EXPECT_EQ(selected_section(surface).dsBm.bmBits, surface.pixels());
}

// The memory surface's table (mem_bitmap_test.cpp): one behaviour for both kinds.
TEST(SysBitmap, ResizeCases) { check_resize_cases<LICE_SysBitmap>(); }

TEST(SysBitmap, AnEmptySizeReleasesTheSection) {
  LICE_SysBitmap surface(100, 100);
  EXPECT_TRUE(surface.resize(0, 5));
  // The device context holds its original one-pixel bitmap again, not a deleted section.
  BITMAP selected = {};
  GetObject(GetCurrentObject(surface.device_context(), OBJ_BITMAP), sizeof selected, &selected);
  EXPECT_EQ(selected.bmBits, nullptr);

  EXPECT_TRUE(surface.resize(8, 8));
  EXPECT_NE(surface.pixels(), nullptr);
  EXPECT_EQ(surface.row_stride(), 8);
}

TEST(SysBitmap, ASectionTooLargeToCreateLeavesNoPixels) {
  LICE_SysBitmap surface(40000, 40000);
  EXPECT_EQ(surface.pixels(), nullptr);
  EXPECT_EQ(surface.width(), 0);
  EXPECT_EQ(surface.height(), 0);
}
