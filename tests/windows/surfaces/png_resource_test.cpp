/*
 * Checks that load_png_resource decodes each image listed in SKIN_IMAGES from the test program's
 * own resources, fully opaque, packed and at its listed size. It also checks that the loader gives
 * nothing for missing ids, for other resource types, or when module_instance names a module
 * without these images. SetUp points module_instance at the test program before each test, since
 * the loader searches only that module.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "resources/resource_ids.h"
#include "surfaces/png_resource.h"
#include "ui/window_layout.h"

namespace {

// The test program carries the plug-in's resources itself.
class PngResource : public ::testing::Test {
 protected:
  void SetUp() override { module_instance = GetModuleHandleA(nullptr); }
};

// Owns the returned bitmap so it is freed after each loop pass; a null result becomes an empty
// pointer that tests false.
std::unique_ptr<LICE_MemBitmap> load(unsigned short id) {
  return std::unique_ptr<LICE_MemBitmap>(load_png_resource(id));
}

}  // namespace

TEST_F(PngResource, EveryImageDecodesOpaqueAtItsSize) {
  const struct {
    unsigned short id;
    int width, height;
  } images[] = {
#define SKIN_IMAGE_SIZE(id, name, file, width, height) {name, width, height},
      SKIN_IMAGES(SKIN_IMAGE_SIZE)
#undef SKIN_IMAGE_SIZE
  };
  for (const auto& image : images) {
    auto surface = load(image.id);
    ASSERT_TRUE(surface) << "image " << image.id;
    EXPECT_EQ(surface->width(), image.width) << "image " << image.id;
    EXPECT_EQ(surface->height(), image.height) << "image " << image.id;
    // A stride equal to the width means no row padding, which lets the loop below index pixels
    // straight up to width * height.
    EXPECT_EQ(surface->row_stride(), image.width) << "image " << image.id;
    int translucent = 0;
    for (int i = 0; i < image.width * image.height; ++i) {
      translucent += (surface->pixels()[i] >> 24) != 255;
    }
    EXPECT_EQ(translucent, 0) << "image " << image.id;
  }
}

TEST_F(PngResource, MissingIdsAndOtherResourceTypesGiveNothing) {
  // 120 is no resource at all; 101 and 121 are dialog templates, not "PNG" resources.
  for (unsigned short id : {0, 120, IDD_MAIN_WINDOW, IDD_ABOUT_WINDOW, 9999}) {
    EXPECT_FALSE(load(id)) << "id " << id;
  }
}

TEST_F(PngResource, OnlyTheGivenModuleIsSearched) {
  module_instance = GetModuleHandleA("kernel32.dll");
  EXPECT_FALSE(load(IDP_BACKGROUND));
}
