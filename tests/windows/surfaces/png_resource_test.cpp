#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "resources/resource_ids.h"
#include "surfaces/png_resource.h"

namespace {

// The test program carries the plug-in's resources itself.
class PngResource : public ::testing::Test {
 protected:
  void SetUp() override { module_instance = GetModuleHandleA(nullptr); }
};

std::unique_ptr<LICE_MemBitmap> load(unsigned short id) {
  return std::unique_ptr<LICE_MemBitmap>(load_png_resource(id));
}

}  // namespace

TEST_F(PngResource, EveryImageDecodesOpaqueAtItsSize) {
  const struct {
    unsigned short id;
    int width, height;
  } images[] = {
      {IDP_BACKGROUND, 202, 259}, {IDP_KNOB, 15, 10},         {IDP_CLOSE, 10, 9},
      {IDP_CLOSE_PRESSED, 10, 9}, {IDP_ABOUT, 14, 9},         {IDP_ABOUT_PRESSED, 14, 9},
      {IDP_EBS_ON, 23, 11},       {IDP_EBS_PRESSED, 23, 11},  {IDP_EBS_OFF, 23, 11},
      {IDP_ABOUT_PANEL, 147, 171}, {IDP_DONATE, 10, 9},       {IDP_DONATE_PRESSED, 10, 9},
  };
  for (const auto& image : images) {
    auto surface = load(image.id);
    ASSERT_TRUE(surface) << "image " << image.id;
    EXPECT_EQ(surface->width(), image.width) << "image " << image.id;
    EXPECT_EQ(surface->height(), image.height) << "image " << image.id;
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
