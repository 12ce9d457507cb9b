#include "surfaces/blit.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A clipped run of rows: `rows` rows of `cols` pixels. Row k of the source
// starts at src + k * src_step (a negative step on a surface stored bottom row
// first), and likewise for the destination. Everything here lies inside both
// surfaces. The surfaces are asked for their layout once, when it is made.
struct Span {
  uint32_t* dest;
  ptrdiff_t dest_step;
  const uint32_t* src;
  ptrdiff_t src_step;
  int cols, rows;
  bool src_opaque;  // every source pixel has alpha 255, known before the call

  const uint32_t* src_row(int k) const { return src + k * src_step; }
  uint32_t* dest_row(int k) const { return dest + k * dest_step; }
};

// Where pixel (x, y) of the picture lies from the first stored pixel, y
// counted from the top, and the distance in pixels from one row of the
// picture to the next.
ptrdiff_t offset_of(LICE_IBitmap* surface, int x, int y, ptrdiff_t* step) {
  const ptrdiff_t stride = surface->row_stride();
  const bool bottom_up = surface->is_bottom_up();
  const int stored = bottom_up ? surface->height() - 1 - y : y;
  *step = bottom_up ? -stride : stride;
  return stored * stride + x;
}

// One row-and-pixel loop per operation: each operation is a lambda of its own
// type, so every loop is its own instantiation and nothing inside it looks at
// the mode again.
template <typename PixelOp>
void each_pixel(const Span& span, PixelOp op) {
  for (int k = 0; k < span.rows; ++k) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(span.src_row(k));
    uint8_t* d = reinterpret_cast<uint8_t*>(span.dest_row(k));
    for (int i = 0; i < span.cols; ++i, s += 4, d += 4) {
      op(s, d);
    }
  }
}

// Same, one whole 32-bit word per pixel.
template <typename WordOp>
void each_word(const Span& span, WordOp op) {
  for (int k = 0; k < span.rows; ++k) {
    const uint32_t* s = span.src_row(k);
    uint32_t* d = span.dest_row(k);
    for (int i = 0; i < span.cols; ++i) {
      op(s[i], d[i]);
    }
  }
}

constexpr int alpha = 3;

int clamp_byte(int x) { return x < 0 ? 0 : x > 255 ? 255 : x; }

// The integer weight of an opacity: opacity x 256 truncated toward zero.
// Weights are bounded to +-4096 (opacity 16) so that every mode's arithmetic
// stays inside 32 bits; NaN counts as nothing to draw.
int weight_of(float opacity) {
  double w = static_cast<double>(opacity) * 256.0;
  if (!(w == w)) {
    return 0;
  }
  if (w > 4096.0) {
    return 4096;
  }
  if (w < -4096.0) {
    return -4096;
  }
  return static_cast<int>(w);
}

// Weight scaled by the source pixel's alpha, for the "by source alpha" modes.
int alpha_weight(int ia, int source_alpha) { return ia * (source_alpha + 1) / 256; }

const auto copy_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  for (int c = 0; c < 4; ++c) {
    d[c] = static_cast<uint8_t>(s[c] + (d[c] - s[c]) * (256 - ia) / 256);
  }
};

const auto add_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  for (int c = 0; c < 4; ++c) {
    d[c] = static_cast<uint8_t>(clamp_byte(d[c] + s[c] * ia / 256));
  }
};

const auto dodge_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  for (int c = 0; c < 4; ++c) {
    int k = s[c] * ia / 256;
    d[c] = static_cast<uint8_t>(clamp_byte(k >= 255 ? 256 * d[c] : 256 * d[c] / (256 - k)));
  }
};

const auto multiply_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  for (int c = 0; c < 4; ++c) {
    d[c] = static_cast<uint8_t>((s[c] * ia + 256 * (256 - ia)) * d[c] / 65536);
  }
};

const auto overlay_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  for (int c = 0; c < 4; ++c) {
    int k = s[c] * ia + 128 * (256 - ia);
    d[c] = static_cast<uint8_t>(clamp_byte((((32768 - k) * d[c]) / 256 + k) * d[c] / 32768));
  }
};

// 65536 / x - 1: the reciprocals the colour conversion divides by.
struct ReciprocalTable {
  uint16_t value[256];
  constexpr ReciprocalTable() : value() {
    for (int x = 1; x < 256; ++x) {
      value[x] = static_cast<uint16_t>(65536 / x - 1);
    }
  }
};
constexpr ReciprocalTable reciprocal;

// Moves the destination's hue by the source's red, its saturation by the
// source's green and its value by the source's blue; hue runs 0..383 in six
// sectors of 64 starting at red.
const auto adjust_hsv_pixel = [](const uint8_t* s, uint8_t* d, int ia) {
  const int red = d[2], green = d[1], blue = d[0];
  int v, low, base, diff;
  if (green > red && green > blue) {
    v = green, low = blue < red ? blue : red, base = 128, diff = blue - red;
  } else if (green > red) {
    v = blue, low = red, base = 256, diff = red - green;
  } else if (red > blue && green < blue) {
    v = red, low = green, base = 383, diff = green - blue;
  } else if (red > blue) {
    v = red, low = blue, base = 0, diff = green - blue;
  } else {
    v = blue, low = green, base = 256, diff = red - green;
  }
  const int delta = v - low;
  int h = base + diff * (reciprocal.value[delta] + 1) / 1024;
  int sat = reciprocal.value[v] * delta / 256;

  h += (s[2] + s[2] / 2 - 192) * ia / 256;
  if (h < 0) {
    h += 384;
  } else if (h >= 384) {
    h -= 384;
  }
  if (h < 0 || h >= 384) {
    // Only weights above 1.0 move the hue by more than one turn.
    h %= 384;
    if (h < 0) {
      h += 384;
    }
  }
  sat = clamp_byte(sat + (s[1] - 128) * ia / 256);
  v = clamp_byte(v + (s[0] - 128) * ia / 256);

  const int h0 = h / 64 * 64;
  const int p = v * (256 - sat) / 256;
  const int up = v * (16384 - (h0 + 64 - h) * sat) / 16384;
  const int down = v * (16384 - (h - h0) * sat) / 16384;
  int r, g, b;
  switch (h / 64) {
    case 0: r = v, g = up, b = p; break;
    case 1: r = down, g = v, b = p; break;
    case 2: r = p, g = v, b = up; break;
    case 3: r = p, g = down, b = v; break;
    case 4: r = up, g = p, b = v; break;
    default: r = v, g = p, b = down; break;
  }
  d[0] = static_cast<uint8_t>(b);
  d[1] = static_cast<uint8_t>(g);
  d[2] = static_cast<uint8_t>(r);
  d[alpha] = s[alpha];
};

// At full weight (e = 255 - alpha): an opaque source pixel replaces its
// destination, a transparent one leaves it alone, others are weighed per byte.
inline void copy_word_by_alpha(uint32_t s, uint32_t& d) {
  uint32_t a = s >> 24;
  if (a == 255) {
    d = s;
  } else if (a != 0) {
    uint8_t* db = reinterpret_cast<uint8_t*>(&d);
    const uint8_t* sb = reinterpret_cast<const uint8_t*>(&s);
    int e = 255 - static_cast<int>(a);
    for (int c = 0; c < 4; ++c) {
      db[c] = static_cast<uint8_t>(sb[c] + (db[c] - sb[c]) * e / 256);
    }
  }
}

// True when every pixel of the row has alpha 255, as in every skin image.
// Reads eight pixels at a time; the last eight overlap the ones before.
bool row_opaque(const uint32_t* s, int cols) {
  if (cols < 8) {
    uint32_t all = ~0u;
    for (int i = 0; i < cols; ++i) {
      all &= s[i];
    }
    return all >> 24 == 255;
  }
  const auto eight = [s](int i) {
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)));
  };
  __m128i all = eight(cols - 8);
  for (int i = 0; i + 8 <= cols; i += 8) {
    all = _mm_and_si128(all, eight(i));
  }
  const __m128i bytes_255 = _mm_cmpeq_epi8(all, _mm_set1_epi32(-1));
  return (_mm_movemask_epi8(bytes_255) & 0x8888) == 0x8888;  // the alpha bytes
}

// One row at full weight. An opaque row is a plain copy, as fast as the C
// library copies; the test reads the row once more, but from the cache. The
// rows must not overlap.
void copy_row_by_alpha(const uint32_t* s, uint32_t* d, int cols) {
  if (row_opaque(s, cols)) {
    std::memcpy(d, s, static_cast<size_t>(cols) * 4);
    return;
  }
  for (int i = 0; i < cols; ++i) {
    copy_word_by_alpha(s[i], d[i]);
  }
}

void copy_by_alpha(const Span& span, int ia, bool onto_itself) {
  if (ia == 256) {
    if (span.src_opaque && !onto_itself) {
      // Known opaque when it was made: every pixel replaces its destination,
      // row by row, or in one block where the rows follow one another in both
      // surfaces (a whole image onto a surface of its width).
      if (span.src_step == span.cols && span.dest_step == span.cols) {
        std::memcpy(span.dest, span.src, static_cast<size_t>(span.cols) * span.rows * 4);
        return;
      }
      for (int k = 0; k < span.rows; ++k) {
        std::memcpy(span.dest_row(k), span.src_row(k), static_cast<size_t>(span.cols) * 4);
      }
      return;
    }
    if (onto_itself) {
      // Onto itself: pixel by pixel in order, each reading what earlier ones wrote.
      each_word(span, copy_word_by_alpha);
      return;
    }
    for (int k = 0; k < span.rows; ++k) {
      copy_row_by_alpha(span.src_row(k), span.dest_row(k), span.cols);
    }
    return;
  }
  each_pixel(span, [ia](const uint8_t* s, uint8_t* d) {
    if (s[alpha] == 0) {
      return;
    }
    int e = 256 - alpha_weight(ia, s[alpha]);
    for (int c = 0; c < 4; ++c) {
      d[c] = static_cast<uint8_t>(s[c] + (d[c] - s[c]) * e / 256);
    }
  });
}

// Applies `pixel_op` with the weight scaled by each source pixel's alpha;
// with skip_transparent, pixels of alpha 0 are left alone.
template <typename PixelOp>
void by_source_alpha(const Span& span, int ia, bool skip_transparent, PixelOp pixel_op) {
  if (skip_transparent) {
    each_pixel(span, [ia, pixel_op](const uint8_t* s, uint8_t* d) {
      if (s[alpha] != 0) {
        pixel_op(s, d, alpha_weight(ia, s[alpha]));
      }
    });
  } else {
    each_pixel(span, [ia, pixel_op](const uint8_t* s, uint8_t* d) {
      pixel_op(s, d, alpha_weight(ia, s[alpha]));
    });
  }
}

template <typename PixelOp>
void uniform(const Span& span, int ia, PixelOp pixel_op) {
  each_pixel(span, [ia, pixel_op](const uint8_t* s, uint8_t* d) { pixel_op(s, d, ia); });
}

// Where a clipped blit lands: `cols` x `rows` pixels from (src_x, src_y) of
// the source to (dest_x, dest_y) of the destination.
struct Clipped {
  int dest_x, dest_y, src_x, src_y, cols, rows;
};

// Clips the source rectangle against both surfaces. The arithmetic is 64-bit
// so that no coordinate, however large, can wrap into the destination.
bool clip(LICE_IBitmap* dest, LICE_IBitmap* src, int dest_x, int dest_y, const BlitRect* src_rect,
          Clipped* clipped) {
  int64_t x = dest_x, y = dest_y;
  int64_t left = 0, top = 0, right = src->width(), bottom = src->height();
  if (src_rect) {
    left = src_rect->left;
    top = src_rect->top;
    right = src_rect->right;
    bottom = src_rect->bottom;
    if (left < 0) {
      x -= left;
      left = 0;
    }
    if (top < 0) {
      y -= top;
      top = 0;
    }
    if (right > src->width()) {
      right = src->width();
    }
    if (bottom > src->height()) {
      bottom = src->height();
    }
  }
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  if (x + (right - left) > dest->width()) {
    right = dest->width() - x + left;
  }
  if (y + (bottom - top) > dest->height()) {
    bottom = dest->height() - y + top;
  }
  if (right <= left || bottom <= top) {
    return false;
  }
  // Here 0 <= left < right <= source width and 0 <= x < x + (right - left) <=
  // destination width (likewise for rows), so every value fits an int.
  *clipped = Clipped{static_cast<int>(x),    static_cast<int>(y),
                     static_cast<int>(left), static_cast<int>(top),
                     static_cast<int>(right - left), static_cast<int>(bottom - top)};
  return true;
}

}  // namespace

void blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dest_x, int dest_y, const BlitRect* src_rect,
          float opacity, int mode) {
  if (!dest || !src || opacity == 0.0f) {
    return;
  }
  Clipped at;
  if (!clip(dest, src, dest_x, dest_y, src_rect, &at)) {
    return;
  }
  // The destination first: a surface blitted onto itself is written, and
  // asking for its writable pixels drops any mark of opaqueness before the
  // source is asked for one. The source is only read.
  uint32_t* const dest_pixels = dest->pixels();
  const uint32_t* const opaque_src = src->opaque_pixels();
  const uint32_t* const src_pixels = opaque_src ? opaque_src : src->pixels();
  if (!dest_pixels || !src_pixels) {
    return;
  }
  Span span;
  span.dest = dest_pixels + offset_of(dest, at.dest_x, at.dest_y, &span.dest_step);
  span.src = src_pixels + offset_of(src, at.src_x, at.src_y, &span.src_step);
  span.cols = at.cols;
  span.rows = at.rows;
  span.src_opaque = opaque_src != nullptr;

  if ((mode & 0xFF) >= 0xF0) {
    // Channel copy: one byte of each source pixel into one byte of its destination.
    const int from = mode & 3, to = (mode >> 2) & 3;
    each_pixel(span, [from, to](const uint8_t* s, uint8_t* d) { d[to] = s[from]; });
    return;
  }
  const int op = mode & 0x100FF;
  if (op == 0 && opacity == 1.0f) {
    for (int k = 0; k < span.rows; ++k) {
      // memmove: a surface may be blitted onto itself.
      std::memmove(span.dest_row(k), span.src_row(k), static_cast<size_t>(span.cols) * 4);
    }
    return;
  }
  if (op == 0 && opacity == 0.5f) {
    each_word(span, [](uint32_t s, uint32_t& d) { d = ((s >> 1) & 0x7F7F7F7F) + ((d >> 1) & 0x7F7F7F7F); });
    return;
  }
  const int ia = weight_of(opacity);
  if (ia == 0) {
    return;
  }

  switch (op) {
    case 0:
      if (ia > 0) {
        uniform(span, ia, copy_pixel);
      }
      break;
    case 1: uniform(span, ia, add_pixel); break;
    case 2: uniform(span, ia, dodge_pixel); break;
    case 3: uniform(span, ia, multiply_pixel); break;
    case 4: uniform(span, ia, overlay_pixel); break;
    case 5: uniform(span, ia, adjust_hsv_pixel); break;
    case 0x10000: copy_by_alpha(span, ia, src == dest); break;
    case 0x10001: by_source_alpha(span, ia, true, add_pixel); break;
    case 0x10002: by_source_alpha(span, ia, false, dodge_pixel); break;
    case 0x10003: by_source_alpha(span, ia, true, multiply_pixel); break;
    case 0x10004: by_source_alpha(span, ia, false, overlay_pixel); break;
    case 0x10005: by_source_alpha(span, ia, false, adjust_hsv_pixel); break;
    default: break;  // no operation has this number: nothing is drawn
  }
}

void draw_image(LICE_IBitmap* dest, LICE_IBitmap* src, int dest_x, int dest_y, int width,
                int height, float opacity) {
  BlitRect rect{0, 0, width, height};
  blit(dest, src, dest_x, dest_y, &rect, opacity, blit_copy_by_alpha);
}
