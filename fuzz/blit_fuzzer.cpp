// Blits between random surfaces (either row order, padded rows, no storage)
// with random rectangles, positions, opacities and modes. Each surface's
// storage is exactly as large as its rows need, so the address sanitizer sees
// any access outside it; the padding between rows must never change. A copy
// by source alpha at opacity 1.0 between two surfaces (what the window draws)
// must give, pixel for pixel, the plain formula's result, whether or not the
// source is marked as known opaque (as a decoded skin image is).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "surfaces/blit.h"
#include "tests/native/surfaces/copy_by_alpha_reference.h"

namespace {

constexpr uint32_t padding_word = 0x5EA1ED00;

class FuzzBitmap : public LICE_IBitmap {
 public:
  // Sometimes as wide as `other_width` with rows packed alike: a whole image
  // onto a surface of its own width, whose rows follow one another in both.
  FuzzBitmap(FuzzedDataProvider& in, int other_width) {
    const bool as_wide = other_width > 0 && in.ConsumeIntegralInRange(0, 3) == 0;
    width_ = as_wide ? other_width : in.ConsumeIntegralInRange(-2, 40);
    height_ = in.ConsumeIntegralInRange(-2, 40);
    stride_ = (width_ > 0 ? width_ : 0) + (as_wide ? 0 : in.ConsumeIntegralInRange(0, 3));
    bottom_up_ = in.ConsumeBool();
    // Skin images are opaque throughout: make most pixels of some surfaces so,
    // so that whole opaque rows with a stray other pixel come up often.
    const bool mostly_opaque = !in.ConsumeBool();  // also once the input has run out
    // Some wholly opaque and marked so, as the decoder marks such an image.
    const bool marked = mostly_opaque && in.ConsumeIntegralInRange(0, 3) == 0;
    bool has_storage = width_ > 0 && height_ > 0 && in.ConsumeIntegralInRange(0, 15) != 0;
    if (has_storage) {
      // The last row ends at the last pixel: nothing after it is ours.
      store_.assign(size_t(height_ - 1) * stride_ + width_, padding_word);
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          uint32_t word = in.ConsumeIntegral<uint32_t>();
          if (marked || (mostly_opaque && word >> 28 != 7)) {
            word |= 0xFF000000;  // all but one word in sixteen, and the zeros past the input's end
          }
          store_[size_t(y) * stride_ + x] = word;
        }
      }
      known_opaque_ = marked;
    }
  }
  // As a memory surface: handing out the writable pixels drops the mark.
  uint32_t* pixels() override {
    known_opaque_ = false;
    return store_.empty() ? nullptr : store_.data();
  }
  const uint32_t* opaque_pixels() override { return known_opaque_ ? store_.data() : nullptr; }
  int width() override { return width_; }
  int height() override { return height_; }
  int row_stride() override { return stride_; }
  bool is_bottom_up() override { return bottom_up_; }
  bool resize(int, int) override { return false; }

  // Each pixel set to its own index in the storage: blitted with a plain
  // copy, these say which source pixel lands where.
  void tag_pixels() {
    known_opaque_ = false;
    for (size_t i = 0; i < store_.size(); ++i) {
      if (int(i % stride_) < width_) {
        store_[i] = uint32_t(i);
      }
    }
  }
  std::vector<uint32_t>& store() { return store_; }
  int width_in_storage() const { return width_; }
  int stride() const { return stride_; }

  bool padding_intact() const {
    for (size_t i = 0; i < store_.size(); ++i) {
      if (int(i % stride_) >= width_ && store_[i] != padding_word) {
        return false;
      }
    }
    return true;
  }

 private:
  int width_, height_, stride_;
  bool bottom_up_;
  bool known_opaque_ = false;
  std::vector<uint32_t> store_;
};

int coordinate(FuzzedDataProvider& in) {
  static const int extremes[] = {INT_MIN, INT_MIN + 1, -1000000000, 1000000000, INT_MAX - 1, INT_MAX};
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: return extremes[in.ConsumeIntegralInRange<size_t>(0, 5)];
    case 1: return in.ConsumeIntegral<int>();
    case 2: return 0;  // the window draws its background and panel at the origin
    default: return in.ConsumeIntegralInRange(-48, 48);
  }
}

float opacity(FuzzedDataProvider& in) {
  static const float chosen[] = {1.0f, 0.5f, 0.0f, 0.25f, 0.999f, -0.5f, 2.0f, 16.5f, 1e30f, -1e30f,
                                 INFINITY, -INFINITY, NAN, 1e-9f};
  if (in.ConsumeBool()) {
    return chosen[in.ConsumeIntegralInRange<size_t>(0, sizeof chosen / sizeof chosen[0] - 1)];
  }
  uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float value;
  static_assert(sizeof value == sizeof bits, "float is 32 bits");
  __builtin_memcpy(&value, &bits, sizeof value);
  return value;
}

int mode(FuzzedDataProvider& in) {
  static const int known[] = {0, 1, 2, 3, 4, 5, 6, 0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005,
                              0x20001, 0xF0, 0xF3, 0xFF};
  if (in.ConsumeBool()) {
    return known[in.ConsumeIntegralInRange<size_t>(0, sizeof known / sizeof known[0] - 1)];
  }
  return in.ConsumeIntegral<int>();
}

// After a copy by source alpha at opacity 1.0 from `src` onto `dest` (which
// held `before`): every destination pixel is the formula's result for the
// source pixel that lands on it, or unchanged. Where each source pixel lands
// comes from the same blit as a plain copy of tagged pixels.
bool matches_formula(FuzzBitmap& dest, FuzzBitmap& src, const FuzzBitmap& before, int x, int y,
                     const BlitRect* rect) {
  constexpr uint32_t nothing = 0xFFFFFFFF;
  FuzzBitmap landed = before, tags = src;
  std::fill(landed.store().begin(), landed.store().end(), nothing);
  tags.tag_pixels();
  blit(&landed, &tags, x, y, rect, 1.0f, 0);
  const std::vector<uint32_t>& old_pixels = const_cast<FuzzBitmap&>(before).store();
  for (size_t i = 0; i < dest.store().size(); ++i) {
    if (int(i % dest.stride()) >= dest.width_in_storage()) {
      continue;
    }
    const uint32_t tag = landed.store()[i];
    const uint32_t expected = tag == nothing ? old_pixels[i] : copied_by_alpha(src.store()[tag], old_pixels[i]);
    if (dest.store()[i] != expected) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FuzzBitmap dest(in, 0);
  bool onto_itself = in.ConsumeIntegralInRange(0, 7) == 0;
  FuzzBitmap other(in, dest.stride() == dest.width_in_storage() ? dest.width_in_storage() : 0);
  FuzzBitmap& src = onto_itself ? dest : other;
  const FuzzBitmap before = dest;
  int x = coordinate(in), y = coordinate(in);
  BlitRect rect;
  bool whole = false;
  float weight;
  int chosen_mode;
  if (in.ConsumeIntegralInRange(0, 5) == 0) {
    rect = BlitRect{0, 0, coordinate(in), coordinate(in)};
    weight = opacity(in);
    chosen_mode = blit_copy_by_alpha;
    draw_image(&dest, &src, x, y, rect.right, rect.bottom, weight);
  } else {
    rect = BlitRect{coordinate(in), coordinate(in), coordinate(in), coordinate(in)};
    whole = in.ConsumeIntegralInRange(0, 3) == 0;
    weight = opacity(in);
    chosen_mode = mode(in);
    blit(&dest, &src, x, y, whole ? nullptr : &rect, weight, chosen_mode);
  }
  if (!dest.padding_intact()) {
    __builtin_trap();
  }
  const bool copy_by_alpha = (chosen_mode & 0xFF) < 0xF0 && (chosen_mode & 0x100FF) == blit_copy_by_alpha;
  if (copy_by_alpha && weight == 1.0f && !onto_itself && dest.pixels() && src.pixels() &&
      !matches_formula(dest, src, before, x, y, whole ? nullptr : &rect)) {
    __builtin_trap();
  }
  return 0;
}
