// Small PNG files made in memory with libpng's writer, for decoder tests.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngLayout {
  int width;
  int height;
  int color_type;  // PNG_COLOR_TYPE_*
  int bit_depth;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  std::vector<uint8_t> transparency = {};  // tRNS: palette alphas, or one grey/RGB value as 16-bit samples
  bool gamma_chunks = false;          // gAMA, cHRM and sRGB
  int compression = 6;
};

// `rows` holds the rows as libpng takes them: packed samples, 16-bit samples big-endian.
std::vector<unsigned char> encode_png(const PngLayout& layout, const std::vector<uint8_t>& rows);

// Offset of the first chunk of the given type (its length field), or -1.
long chunk_offset(const std::vector<unsigned char>& png, const std::string& type);

// Shortens the first chunk of the given type to `length` bytes of its data,
// with a fresh CRC: a file that is well formed but holds too little.
void shorten_chunk(std::vector<unsigned char>& png, const std::string& type, uint32_t length);

// Rewrites the IHDR width and height (with a fresh CRC) without touching the data.
void set_declared_size(std::vector<unsigned char>& png, uint32_t width, uint32_t height);
