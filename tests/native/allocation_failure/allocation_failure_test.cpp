// Every allocation of PNG decoding and of the memory surface refused in turn: no
// crash, nothing left allocated, either no surface or the whole picture, and
// nothing printed on the host's standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "heap_faults.h"
#include "surfaces/lice_mem_bitmap.h"
#include "surfaces/png_decode.h"
#include "tests/native/standard_error.h"

namespace {

// The resources directory is found by cutting this source's path at its last "/tests/"; a file
// that cannot be opened yields an empty vector, which the caller's size check then fails.
std::vector<unsigned char> read_skin_image(const std::string& name) {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind("/tests/")) + "/resources/" + name;
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

// Copies width times height pixels, so the surface must have storage.
std::vector<uint32_t> picture(LICE_MemBitmap& surface) {
  return std::vector<uint32_t>(surface.pixels(), surface.pixels() + surface.width() * surface.height());
}

class DecodeUnderRefusal : public ::testing::TestWithParam<const char*> {};

TEST_P(DecodeUnderRefusal, EachAllocationRefusedInTurnLeavesNothingBehind) {
  const std::vector<unsigned char> png = read_skin_image(GetParam());
  ASSERT_GT(png.size(), 8u);
  std::unique_ptr<LICE_MemBitmap> whole(decode_png(png.data(), static_cast<int>(png.size())));
  ASSERT_TRUE(whole && whole->pixels());
  const std::vector<uint32_t> expected = picture(*whole);

  // n is the number of the allocation refused on each pass; the loop ends on the first pass where
  // nothing was refused, so if decoding makes 5 allocations, passes 1 to 5 each refuse one and
  // pass 6 breaks with n at 6.
  long n = 1;
  const std::string printed = standard_error_of([&] {
    for (;; ++n) {
      // Taken before the plan, so any block a refused pass leaves behind shows up as a difference.
      const long held_before = heap_blocks_held();
      plan_heap_failure(n);
      LICE_MemBitmap* surface = decode_png(png.data(), static_cast<int>(png.size()));
      const bool refused = heap_failure_happened();
      // The plan is cleared before the checks, so the test framework's own allocations are never
      // refused.
      plan_heap_failure(0);
      if (surface) {
        // libpng may do without an optional block; then the picture must be whole.
        EXPECT_EQ(surface->width(), whole->width()) << "allocation " << n;
        EXPECT_EQ(picture(*surface), expected) << "allocation " << n;
        delete surface;
      }
      EXPECT_EQ(heap_blocks_held(), held_before) << "allocation " << n << " refused: blocks left behind";
      if (!refused) break;
    }
  });
  EXPECT_EQ(printed, "") << "libpng's messages reached the standard error";
  // n above 3 means at least three separate allocations were refused and survived.
  EXPECT_GT(n, 3) << "decoding made fewer allocations than expected; is the replacement in use?";
}

INSTANTIATE_TEST_SUITE_P(SkinImages, DecodeUnderRefusal,
                         ::testing::Values("background.png", "knob.png", "about_panel.png", "ebs_on.png"));

TEST(MemBitmapUnderRefusal, RefusedStorageLeavesAnEmptySurface) {
  // The first allocation is the constructor's storage.
  plan_heap_failure(1);
  LICE_MemBitmap surface(20, 10);
  plan_heap_failure(0);
  EXPECT_EQ(surface.pixels(), nullptr);
  EXPECT_EQ(surface.width(), 0);
  EXPECT_EQ(surface.height(), 0);
  // Later growth gets storage again.
  EXPECT_TRUE(surface.resize(4, 4));
  EXPECT_NE(surface.pixels(), nullptr);
  EXPECT_EQ(surface.width(), 4);
}

TEST(MemBitmapUnderRefusal, GrowthFallsBackToAFreshBlockOrToNothing) {
  struct Case {
    const char* name;
    long refuse_from;
    bool every_later;
    bool has_pixels;
  };
  const Case cases[] = {
      {"reallocation refused, fresh block given", 1, false, true},
      {"both refused", 1, true, false},
  };
  for (const Case& c : cases) {
    const long held_before = heap_blocks_held();
    {
      LICE_MemBitmap surface(8, 8);
      // The first case refuses only the growth so the next request, for a fresh block, succeeds;
      // the second refuses that request too.
      plan_heap_failure(c.refuse_from, c.every_later);
      surface.resize(64, 64);
      plan_heap_failure(0);
      EXPECT_EQ(surface.pixels() != nullptr, c.has_pixels) << c.name;
      EXPECT_EQ(surface.width(), c.has_pixels ? 64 : 0) << c.name;
      EXPECT_EQ(surface.height(), c.has_pixels ? 64 : 0) << c.name;
      if (c.has_pixels) surface.pixels()[64 * 64 - 1] = 0xFFFFFFFFu;  // the whole size is there
    }
    // The surface has been destroyed by now, so every block it held must have been given back.
    EXPECT_EQ(heap_blocks_held(), held_before) << c.name;
  }
}

}  // namespace
