/*
 * Builds small PNG files in memory and then alters them in controlled ways for decoder tests.
 * encode_png drives libpng's writer through a write callback that appends to a local vector, so
 * the whole file ends up in the returned bytes, and a libpng error jumps back to the setjmp and
 * becomes an exception. chunk_offset walks the chunk list after the signature. set_declared_size
 * and shorten_chunk use it to find a chunk, rewrite its fields and recompute its CRC, so the
 * result still passes per-chunk checks.
 */
#include "tests/native/surfaces/png_fixture.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace {

// libpng calls this for each piece of output. The io pointer is the vector given to
// png_set_write_fn, so the pieces land in the order they are written.
void append(png_structp writer, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(writer));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// Writes v big-endian, the way PNG stores lengths, sizes and CRCs: 0x01020304 becomes the bytes 01
// 02 03 04.
void put_u32(unsigned char* p, uint32_t v) {
  p[0] = v >> 24;
  p[1] = v >> 16;
  p[2] = v >> 8;
  p[3] = v;
}

}  // namespace

std::vector<unsigned char> encode_png(const PngLayout& layout, const std::vector<uint8_t>& rows) {
  std::vector<unsigned char> out;
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(writer);
  // Errors raised by the libpng calls below jump back here. Both structs are freed before the
  // error is turned into an exception.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    throw std::runtime_error("fixture could not be encoded");
  }
  png_set_write_fn(writer, &out, append, no_flush);
  png_set_compression_level(writer, layout.compression);
  png_set_IHDR(writer, info, layout.width, layout.height, layout.bit_depth, layout.color_type,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(writer, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  if (!layout.transparency.empty()) {
    if (layout.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(writer, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()),
                   nullptr);
    } else {
      png_color_16 value{};
      const auto& t = layout.transparency;
      // Grey and red both take the first 16-bit sample, read big-endian from two bytes: {0x01,
      // 0x02} gives 0x0102. Only six or more bytes also fill green and blue.
      value.gray = value.red = static_cast<png_uint_16>(t[0] << 8 | t[1]);
      if (t.size() >= 6) {
        value.green = static_cast<png_uint_16>(t[2] << 8 | t[3]);
        value.blue = static_cast<png_uint_16>(t[4] << 8 | t[5]);
      }
      png_set_tRNS(writer, info, nullptr, 0, &value);
    }
  }
  if (layout.gamma_chunks) {
    png_set_sRGB_gAMA_and_cHRM(writer, info, PNG_sRGB_INTENT_PERCEPTUAL);
  }
  png_write_info(writer, info);
  // Samples per pixel: palette and grey images both have one.
  int channels = layout.color_type == PNG_COLOR_TYPE_RGB         ? 3
                 : layout.color_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                 : layout.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                : 1;
  // Rows are packed to whole bytes. RGB_ALPHA at 8 bits and width 3 gives (3*4*8+7)/8 = 12 bytes a
  // row; grey at 1 bit and width 10 gives (10+7)/8 = 2.
  size_t row_bytes = (size_t(layout.width) * channels * layout.bit_depth + 7) / 8;
  // The rows must fill the image exactly, with no filter byte at the start of each row.
  if (rows.size() != row_bytes * layout.height) {
    png_destroy_write_struct(&writer, &info);
    throw std::runtime_error("fixture rows have the wrong size");
  }
  // libpng takes a table of non-const row pointers, one per row, each row_bytes past the previous
  // one.
  std::vector<png_bytep> row_table(layout.height);
  for (int y = 0; y < layout.height; ++y) {
    row_table[y] = const_cast<png_bytep>(rows.data() + y * row_bytes);
  }
  png_write_image(writer, row_table.data());
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return out;
}

long chunk_offset(const std::vector<unsigned char>& png, const std::string& type) {
  // Skips the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data and a
  // 4-byte CRC, so the next chunk starts 12 + length bytes on.
  size_t at = 8;
  // Stops once fewer than 8 bytes remain for a length and a type; in that case it returns -1.
  while (at + 8 <= png.size()) {
    uint32_t length = uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type.data(), 4) == 0) {
      return static_cast<long>(at);
    }
    at += 12 + size_t(length);
  }
  return -1;
}

void set_declared_size(std::vector<unsigned char>& png, uint32_t width, uint32_t height) {
  long ihdr = chunk_offset(png, "IHDR");
  put_u32(&png[ihdr + 8], width);
  put_u32(&png[ihdr + 12], height);
  // The IHDR data starts 8 bytes past the chunk offset, width first and then height. The CRC
  // covers the type and the 13 data bytes, so it sits at offset + 8 + 13.
  uint32_t crc = static_cast<uint32_t>(crc32(0, &png[ihdr + 4], 4 + 13));
  put_u32(&png[ihdr + 8 + 13], crc);
}

void shorten_chunk(std::vector<unsigned char>& png, const std::string& type, uint32_t length) {
  long at = chunk_offset(png, type);
  uint32_t old_length = uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
  // Erases the data from byte length up to the old length. The old CRC then sits right after the
  // kept data and is overwritten in place. For example, cutting 100 data bytes to 10 erases 90
  // bytes.
  png.erase(png.begin() + at + 8 + length, png.begin() + at + 8 + old_length);
  put_u32(&png[at], length);
  put_u32(&png[at + 8 + length], static_cast<uint32_t>(crc32(0, &png[at + 4], 4 + length)));
}
