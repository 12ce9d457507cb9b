#include "surfaces/png_decode.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// libpng's read cursor over the encoded bytes.
struct PngMemorySource {
  const unsigned char* cursor;
  int remaining;
};

// Hands libpng the next bytes. A read past the end yields zeros; libpng's own
// checks on them then end decoding with an error.
void read_png_from_memory(png_structp decoder, png_bytep buffer, png_size_t length) {
  PngMemorySource* source = static_cast<PngMemorySource*>(png_get_io_ptr(decoder));
  std::memset(buffer, 0, length);
  size_t n = length < static_cast<size_t>(source->remaining) ? length
                                                              : static_cast<size_t>(source->remaining);
  std::memcpy(buffer, source->cursor, n);
  source->cursor += n;
  source->remaining -= static_cast<int>(n);
}

// libpng's own handlers print their messages on the standard error stream,
// which is the host's: a plug-in keeps quiet there. An error still ends
// decoding by the jump back to decode_png's error branch; a warning (a
// damaged ancillary chunk, say) lets decoding go on.
[[noreturn]] void stop_decoding(png_structp decoder, png_const_charp) { png_longjmp(decoder, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// The largest picture we decode: 64 MB of surface. Skin images are a few
// hundred pixels on a side; anything near this is hostile or broken.
constexpr uint64_t max_image_pixels = uint64_t{1} << 24;

// Refuses sizes beyond the limit, and image data that could not be complete:
// deflate expands its input by at most 1032 times, so an image needing more
// than that from the bytes left is refused before a surface is made for it.
// Together these keep a few hostile bytes from claiming a huge surface.
bool plausible_size(png_structp decoder, png_infop info, const PngMemorySource& source) {
  uint64_t pixels = uint64_t{png_get_image_width(decoder, info)} * png_get_image_height(decoder, info);
  uint64_t bits = pixels * png_get_bit_depth(decoder, info) * png_get_channels(decoder, info);
  return pixels <= max_image_pixels && bits / 8 <= uint64_t(source.remaining) * 1032 + 1024;
}

// Asks libpng for rows in the surfaces' own layout: four bytes per pixel,
// blue, green, red, alpha (opaque when the image has no alpha). Every colour
// type ends up there; palette, grey and tRNS images are expanded rather than
// left in layouts the surfaces cannot hold.
void request_bgra(png_structp decoder, png_infop info) {
  int color_type = png_get_color_type(decoder, info);
  int bit_depth = png_get_bit_depth(decoder, info);
  bool has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0;
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(decoder);
  }
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
    png_set_expand_gray_1_2_4_to_8(decoder);
  }
  if (png_get_valid(decoder, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(decoder);
    has_alpha = true;
  }
  if (bit_depth == 16) {
    png_set_strip_16(decoder);
  }
  if (bit_depth < 8) {
    png_set_packing(decoder);
  }
  if (!(color_type & PNG_COLOR_MASK_COLOR)) {
    png_set_gray_to_rgb(decoder);
  }
  png_set_bgr(decoder);
  if (!has_alpha) {
    png_set_filler(decoder, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(decoder);
  png_read_update_info(decoder, info);
}

// Every chunk up to the end of the image data must lie wholly within the
// bytes given. libpng reads all of them, and one declared longer than what is
// there always ends in an error: the zeros read past the end fail its
// checksum or parse as an invalid next chunk. But first libpng would allocate
// or checksum the declared length, up to 2 GB for a file of a few bytes.
// Failing here gives the same null without that cost. Chunks after the image
// data are never read.
bool chunks_through_image_fit(const unsigned char* data, int size) {
  bool in_image_data = false;
  uint64_t at = 8;
  while (at + 8 <= uint64_t(size)) {
    const unsigned char* chunk = data + at;
    uint32_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 | uint32_t(chunk[2]) << 8 | chunk[3];
    bool image_data = std::memcmp(chunk + 4, "IDAT", 4) == 0;
    if (in_image_data && !image_data) {
      return true;
    }
    in_image_data = image_data;
    at += 12 + uint64_t{length};
    if (at > uint64_t(size)) {
      return false;
    }
  }
  return in_image_data;
}

}  // namespace

LICE_MemBitmap* decode_png(const unsigned char* data, int size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0 || !chunks_through_image_fit(data, size)) {
    return nullptr;
  }
  PngMemorySource source{data, size};

  png_structp decoder = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_decoding, ignore_warning);
  if (!decoder) {
    return nullptr;
  }
  png_infop info = png_create_info_struct(decoder);
  if (!info) {
    png_destroy_read_struct(&decoder, nullptr, nullptr);
    return nullptr;
  }

  // libpng reports errors by jumping back here, past every frame in between:
  // from now on only plain pointers are held, and the ones that change are
  // volatile so the error branch sees their latest values.
  LICE_MemBitmap* volatile surface = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(decoder))) {
    png_destroy_read_struct(&decoder, &info, nullptr);
    delete surface;
    std::free(rows);
    return nullptr;
  }

  png_set_read_fn(decoder, &source, read_png_from_memory);
  png_read_info(decoder, info);
  png_uint_32 width = png_get_image_width(decoder, info);
  png_uint_32 height = png_get_image_height(decoder, info);
  if (!plausible_size(decoder, info, source)) {
    png_error(decoder, "image too large, or its data too short for its size");
  }
  request_bgra(decoder, info);
  if (png_get_rowbytes(decoder, info) != size_t{width} * 4) {
    png_error(decoder, "unexpected row layout");
  }

  surface = new (std::nothrow) LICE_MemBitmap(static_cast<int>(width), static_cast<int>(height));
  if (!surface || !surface->pixels()) {
    png_error(decoder, "out of memory for the surface");
  }
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) {
    png_error(decoder, "out of memory for the row table");
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(surface->pixels() + static_cast<ptrdiff_t>(y) * surface->row_stride());
  }
  png_read_image(decoder, rows);
  png_destroy_read_struct(&decoder, &info, nullptr);
  // Decoded images never change: an opaque one is found so once, here, and
  // every copy of it skips the alpha test.
  surface->mark_if_opaque();

  LICE_MemBitmap* result = surface;
  std::free(rows);
  return result;
}
