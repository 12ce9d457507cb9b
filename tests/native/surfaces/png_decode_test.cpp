/*
 * Checks decode_png, which turns PNG bytes in memory into a LICE_MemBitmap of 0xAARRGGBB words
 * stored top row first and returns null on failure. Test files are built by encode_png from a
 * PngLayout and raw rows, then altered byte by byte through chunk_offset, shorten_chunk and
 * set_declared_size to reach each check. Success cases cover colour types, bit depths,
 * transparency chunks, interlacing, the opaque mark seen through opaque_pixels(), and files at the
 * edges of the size and truncation checks. Failure cases must give null and print nothing on
 * standard error, which standard_error_of captures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "surfaces/png_decode.h"
#include "tests/native/standard_error.h"
#include "tests/native/surfaces/png_fixture.h"

namespace {

// Owns the decoded surface so each case frees it; a null result converts to false in the
// assertions.
std::unique_ptr<LICE_MemBitmap> decode(const std::vector<unsigned char>& png) {
  return std::unique_ptr<LICE_MemBitmap>(decode_png(png.data(), static_cast<int>(png.size())));
}

// A w x h 8-bit RGB picture whose every pixel is distinct.
std::vector<uint8_t> rgb_rows(int w, int h) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red depends only on x and green only on y, so no two pixels of a 9 x 7 image match; blue
      // mixes both.
      rows.push_back(uint8_t(10 + x * 7));
      rows.push_back(uint8_t(200 - y * 5));
      rows.push_back(uint8_t(x * 13 + y * 17));
    }
  }
  return rows;
}

uint32_t rgb_word(const std::vector<uint8_t>& rows, int w, int x, int y) {
  const uint8_t* p = &rows[(y * w + x) * 3];
  return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

struct DecodeCase {
  const char* what;
  PngLayout layout;
  std::vector<uint8_t> rows;
  std::vector<uint32_t> expected;  // 0xAARRGGBB, top row first
};

}  // namespace

TEST(PngDecode, RgbImagesBecomeOpaqueBgraTopRowFirst) {
  const int w = 9, h = 7;  // odd sizes exercise every interlace pass
  std::vector<uint8_t> rows = rgb_rows(w, h);
  PngLayout plain{w, h, PNG_COLOR_TYPE_RGB, 8};
  PngLayout interlaced = plain;
  interlaced.interlaced = true;
  PngLayout with_gamma = plain;
  with_gamma.gamma_chunks = true;
  // Plain, interlaced and gamma-chunk files must all decode to the same pixels.
  for (const PngLayout& layout : {plain, interlaced, with_gamma}) {
    auto surface = decode(encode_png(layout, rows));
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->width(), w);
    ASSERT_EQ(surface->height(), h);
    // Rows are packed without padding, so the stride equals the width.
    ASSERT_EQ(surface->row_stride(), w);
    EXPECT_NE(surface->opaque_pixels(), nullptr) << "an opaque image is marked so";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Reads the word's bytes in memory order (blue, green, red, alpha) as well as checking the
        // word's value below.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&surface->pixels()[y * w + x]);
        const uint8_t* rgb = &rows[(y * w + x) * 3];
        ASSERT_EQ(bytes[0], rgb[2]) << "blue first in memory";
        ASSERT_EQ(bytes[1], rgb[1]);
        ASSERT_EQ(bytes[2], rgb[0]);
        ASSERT_EQ(bytes[3], 255);
        ASSERT_EQ(surface->pixels()[y * w + x], rgb_word(rows, w, x, y));
      }
    }
  }
}

TEST(PngDecode, OtherColourTypesDecodeToTheSameFormat) {
  // Entries 0 to 3, used by the 2-bit palette and palette tRNS cases.
  std::vector<png_color> palette{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  // Worked cases: the 2-bit byte 0x1B is 00 01 10 11, indices 0 to 3 in order. The 1-bit grey byte
  // 0xA0 starts 1, 0, 1, giving white, black, white. Palette tRNS {0, 128} gives index 0 alpha 0,
  // index 1 alpha 128, and index 2, which has no entry, alpha 255. Grey and RGB tRNS give one
  // 16-bit sample per channel, so only the exactly matching pixel turns transparent. 16-bit
  // samples keep their high byte, so 0x12 0x99 becomes 0x12.
  const DecodeCase cases[] = {
      {"16-bit RGB keeps the high bytes",
       {2, 1, PNG_COLOR_TYPE_RGB, 16},
       {0x12, 0x99, 0x34, 0x88, 0x56, 0x77, 0xAB, 0x01, 0xCD, 0x02, 0xEF, 0x03},
       {0xFF123456, 0xFFABCDEF}},
      {"RGBA keeps alpha and unpremultiplied colour",
       {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8},
       {200, 100, 50, 10, 1, 2, 3, 255},
       {0x0AC86432, 0xFF010203}},
      {"RGBA with every alpha 255", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8}, {1, 2, 3, 255, 4, 5, 6, 255}, {0xFF010203, 0xFF040506}},
      {"16-bit RGBA", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16}, {1, 0, 2, 0, 3, 0, 0x80, 0xFF}, {0x80010203}},
      {"palette, 2 bits", {4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, palette}, {0x1B}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E}},
      {"palette with tRNS",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, palette, {0, 128}},
       {0, 1, 2},
       {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
      {"grey, 1 bit", {3, 1, PNG_COLOR_TYPE_GRAY, 1}, {0xA0}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey, 16 bits", {2, 1, PNG_COLOR_TYPE_GRAY, 16}, {0x40, 0xFF, 0xC0, 0x00}, {0xFF404040, 0xFFC0C0C0}},
      {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {0x33, 0x44}, {0x44333333}},
      {"grey with tRNS",
       {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {0, 7}},
       {7, 8},
       {0x00070707, 0xFF080808}},
      {"RGB with tRNS",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {0, 1, 0, 2, 0, 3}},
       {1, 2, 3, 1, 2, 4},
       {0x00010203, 0xFF010204}},
  };
  for (const DecodeCase& c : cases) {
    auto surface = decode(encode_png(c.layout, c.rows));
    ASSERT_TRUE(surface) << c.what;
    ASSERT_EQ(surface->width(), c.layout.width) << c.what;
    ASSERT_EQ(surface->height(), c.layout.height) << c.what;
    // Marked opaque exactly when every pixel is (asked before pixels(), which drops the mark).
    const bool opaque = std::all_of(c.expected.begin(), c.expected.end(), [](uint32_t p) { return p >> 24 == 255; });
    EXPECT_EQ(surface->opaque_pixels() != nullptr, opaque) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(surface->pixels()[i], c.expected[i]) << c.what << " pixel " << i << std::hex << " got 0x"
                                                     << surface->pixels()[i];
    }
  }
}

TEST(PngDecode, MaximallyCompressedImageIsNotMistakenForATruncatedOne) {
  // Black compresses about as far as deflate can; the early size check must let it through.
  const int w = 1000, h = 1000;
  PngLayout layout{w, h, PNG_COLOR_TYPE_RGB, 8};
  // Level 9 is deflate's strongest setting, applied to 3,000,000 zero bytes.
  layout.compression = 9;
  std::vector<unsigned char> png = encode_png(layout, std::vector<uint8_t>(size_t(w) * h * 3, 0));
  auto surface = decode(png);
  // Reports the file size if the decoder rejects it.
  ASSERT_TRUE(surface) << png.size() << " bytes";
  EXPECT_EQ(surface->pixels()[w * h - 1], 0xFF000000u);
}

TEST(PngDecode, DamagedAncillaryChunkIsSkippedQuietly) {
  const int w = 3, h = 2;
  const std::vector<uint8_t> rows = rgb_rows(w, h);
  std::vector<unsigned char> png = encode_png({w, h, PNG_COLOR_TYPE_RGB, 8}, rows);
  // A text chunk after the header whose checksum is wrong: libpng warns and drops it.
  const unsigned char text[] = {0, 0, 0, 5, 't', 'E', 'X', 't', 'k', 'e', 'y', 0, 'v', 0xDE, 0xAD, 0xBE, 0xEF};
  // chunk_offset gives the offset of a chunk's length field, so this inserts a whole chunk right
  // before the image data.
  png.insert(png.begin() + chunk_offset(png, "IDAT"), text, text + sizeof text);
  std::unique_ptr<LICE_MemBitmap> surface;
  // Decoding must print nothing, so the chunk is dropped without any warning reaching stderr.
  EXPECT_EQ(standard_error_of([&] { surface = decode(png); }), "");
  ASSERT_TRUE(surface);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(surface->pixels()[y * w + x], rgb_word(rows, w, x, y)) << x << "," << y;
    }
  }
}

TEST(PngDecode, FilesAtTheEdgeOfTheChecksStillDecode) {
  const std::vector<uint8_t> rows = rgb_rows(3, 2);
  const std::vector<unsigned char> good = encode_png({3, 2, PNG_COLOR_TYPE_RGB, 8}, rows);
  // Each of these must decode. The pixel-limit case is 8192 x 2048 one-bit grey, 1024 bytes per
  // row, with 0x55 alternating black and white.
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int width;
  } cases[] = {
      // The last image data chunk's checksum is the file's last byte.
      {"no end chunk", {good.begin(), good.begin() + chunk_offset(good, "IEND")}, 3},
      // 2^24 pixels, the most a surface may have.
      {"at the pixel limit", encode_png({8192, 2048, PNG_COLOR_TYPE_GRAY, 1}, std::vector<uint8_t>(1024 * 2048, 0x55)),
       8192},
  };
  for (const auto& c : cases) {
    auto surface = decode(c.bytes);
    ASSERT_TRUE(surface) << c.what;
    EXPECT_EQ(surface->width(), c.width) << c.what;
  }
}

// The leak check runs these cases under valgrind: every failure must release
// the decoder, the row table and the partly filled surface.
TEST(PngDecodeFailure, BadInputsGiveNoSurface) {
  const int w = 64, h = 64;
  std::vector<uint8_t> noise(size_t(w) * h * 3);
  // A fixed linear congruential sequence, so the file is the same on every run and its image data
  // holds varied content to cut into.
  uint32_t seed = 1;
  for (uint8_t& b : noise) {
    seed = seed * 1103515245 + 12345;
    b = uint8_t(seed >> 16);
  }
  const std::vector<unsigned char> good = encode_png({w, h, PNG_COLOR_TYPE_RGB, 8}, noise);
  ASSERT_TRUE(decode(good)) << "the fixture itself must decode";
  // Both offsets point at a chunk's length field: idat + 8 is where the image data begins.
  const long idat = chunk_offset(good, "IDAT");
  const long iend = chunk_offset(good, "IEND");
  ASSERT_GT(idat, 0);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  // Shorter than the 8-byte signature; the next case is the signature with nothing after it.
  cases.push_back({"7 bytes", {good.begin(), good.begin() + 7}});
  cases.push_back({"signature only", {good.begin(), good.begin() + 8}});
  cases.push_back({"wrong first byte", good});
  cases.back().bytes[0] = 0x88;
  // Midway between the start of the image data chunk and the end chunk, inside the compressed
  // data.
  cases.push_back({"cut inside the image data", {good.begin(), good.begin() + (idat + iend) / 2}});
  cases.push_back({"cut after the header", {good.begin(), good.begin() + idat}});
  // Cuts the 40 bytes before the end chunk: the image data's 4-byte checksum and 36 bytes of its
  // data.
  cases.push_back({"no end chunk and short data", {good.begin(), good.begin() + iend - 40}});
  cases.push_back({"well formed but too little image data", good});
  shorten_chunk(cases.back().bytes, "IDAT", 3000);
  cases.push_back({"bad header CRC", good});
  // 8 signature bytes, then 8 of length and type and 13 of header data, so this flips the low bit
  // of the header's first checksum byte.
  cases.back().bytes[8 + 8 + 13] ^= 0x01;
  cases.push_back({"corrupt compressed data", good});
  for (int i = 0; i < 16; ++i) {
    // The + 2 skips the two-byte zlib header, so the flipped bytes land in the deflate stream
    // itself.
    cases.back().bytes[idat + 8 + 2 + i] ^= 0x5A;
  }
  cases.push_back({"declared far larger than its data", good});
  set_declared_size(cases.back().bytes, 20000, 20000);
  // 8192 x 2049 one-bit pixels: little data, but more pixels than any image we accept.
  cases.push_back({"over the pixel limit",
                   encode_png({8192, 2049, PNG_COLOR_TYPE_GRAY, 1}, std::vector<uint8_t>(1024 * 2049, 0x55))});
  // Chunks declared far longer than the file: found by fuzzing, these made
  // libpng allocate or checksum up to 2 GB before failing.
  cases.push_back({"text chunk declared 1.8 GB long", good});
  // A declared length of 0x70000000 bytes, about 1.88e9, inserted at offset 33, right after the
  // signature and the 25-byte header chunk, with only a few bytes of content behind it.
  const unsigned char huge_text[] = {0x70, 0x00, 0x00, 0x00, 'i', 'T', 'X', 't', 'k', 'e', 'y', 0};
  cases.back().bytes.insert(cases.back().bytes.begin() + 33, huge_text, huge_text + sizeof huge_text);
  // Kept byte for byte as found; it must still end in null with nothing printed.
  cases.push_back({"fuzz finding: suggested palette declared 1.9 GB long",
                   {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                    0x52, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x10, 0x04, 0x00, 0x00, 0x00, 0x77,
                    0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0xe1, 0x73, 0x50, 0x4c, 0x54, 0x00, 0x00, 0xb1, 0x8f,
                    0x4e, 0x31, 0x30, 0x48, 0x5f, 0x63, 0x78, 0x78, 0x61, 0x62, 0x69, 0x76, 0xff, 0x01, 0xeb,
                    0x54, 0xce, 0x37, 0x00, 0x00, 0x09, 0x07, 0x74, 0x49, 0x4d, 0x45, 0x07, 0xea, 0x0c, 0x78,
                    0x31, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82}});
  cases.push_back({"image data declared 1.4 GB long", good});
  // Setting the top byte of the image data's length to 0x53 declares about 1.4 GB.
  cases.back().bytes[idat] = 0x53;
  // Signature and header only, followed straight by the end chunk.
  cases.push_back({"no image data at all", {good.begin(), good.begin() + 33}});
  cases.back().bytes.insert(cases.back().bytes.end(), good.begin() + iend, good.end());
  cases.push_back({"an image data header ending the file", {good.begin(), good.begin() + iend}});
  // A zero-length image data header with no checksum, ending the file.
  const unsigned char empty_idat_header[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
  cases.back().bytes.insert(cases.back().bytes.end(), empty_idat_header, empty_idat_header + 8);
  cases.push_back({"declared zero width", good});
  // Zero width and 64 rows over otherwise valid data.
  set_declared_size(cases.back().bytes, 0, 64);

  // Every failure ends in a null surface and nothing printed on the host's stream.
  const std::string printed = standard_error_of([&] {
    // All cases share one capture, so warning or error text from any of them shows up in
    // `printed`.
    for (const Case& c : cases) {
      EXPECT_FALSE(decode(c.bytes)) << c.what;
    }
  });
  EXPECT_EQ(printed, "");
  // These two run after the capture, so their output is not checked.
  EXPECT_EQ(decode_png(nullptr, 100), nullptr);
  EXPECT_EQ(decode_png(good.data(), -1), nullptr);
}
