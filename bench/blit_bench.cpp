// Copying the window's images by their alpha, as the window paints them,
// against memcpy of the same bytes. Sizes: the background (202 x 259), the
// about panel (147 x 171), the EBS toggle (23 x 11) and the slider knob (15 x 10);
// and a whole paint of the main window: its background, seven knobs, the
// toggle and three buttons, enlarged for denser displays. The opaque images are the skin's own files,
// decoded as the window decodes them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "surfaces/blit.h"
#include "surfaces/lice_mem_bitmap.h"
#include "surfaces/png_decode.h"
#include "surfaces/scale_up.h"

namespace {

void fill(LICE_MemBitmap& image, uint32_t alpha) {
  uint32_t* p = image.pixels();
  for (int i = 0; i < image.width() * image.height(); ++i)
    p[i] = (alpha << 24) | (static_cast<uint32_t>(i * 2654435761u) & 0xffffffu);
}

// A skin image decoded from its file in the source tree, or null.
LICE_MemBitmap* decoded(const char* file) {
  std::ifstream in(std::string(TESMAR_SKIN_DIR) + "/" + file, std::ios::binary);
  const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_png(png.data(), static_cast<int>(png.size()));
}

// The skin image of the given size.
const char* skin_file(int width, int height) {
  struct Sized {
    int width, height;
    const char* file;
  };
  static const Sized files[] = {{202, 259, "background.png"}, {147, 171, "about_panel.png"},
                                {23, 11, "ebs_on.png"},       {15, 10, "knob.png"},
                                {10, 9, "close.png"},         {14, 9, "about.png"},
                                {10, 9, "donate.png"}};
  for (const Sized& s : files) {
    if (s.width == width && s.height == height) return s.file;
  }
  return nullptr;
}

void report(benchmark::State& state, int width, int height) {
  const double pixels = static_cast<double>(state.iterations()) * width * height;
  state.counters["Mpixel_per_s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
}

// Args: width, height, source alpha (255 opaque as every skin image, 128 half
// transparent), and whether the source is the skin image of that size decoded
// (1) or a surface of the same size written pixel by pixel (0), which may
// change at any time and so is tested row by row.
void BM_BlitByAlpha(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<LICE_MemBitmap> src;
  if (state.range(3)) {
    const char* file = skin_file(width, height);
    src.reset(file ? decoded(file) : nullptr);
  } else {
    src.reset(new LICE_MemBitmap(width, height));
    fill(*src, static_cast<uint32_t>(state.range(2)));
  }
  if (!src || src->width() != width || src->height() != height) {
    state.SkipWithError("no source image of that size");
    return;
  }
  LICE_MemBitmap dest(width, height);
  fill(dest, 255);
  const BlitRect all = {0, 0, width, height};
  for (auto _ : state) {
    blit(&dest, src.get(), 0, 0, &all, 1.0f, blit_copy_by_alpha);
    benchmark::DoNotOptimize(dest.pixels());
    benchmark::ClobberMemory();
  }
  report(state, width, height);
}
BENCHMARK(BM_BlitByAlpha)
    ->ArgNames({"w", "h", "alpha", "decoded"})
    ->Args({202, 259, 255, 1})
    ->Args({147, 171, 255, 1})
    ->Args({23, 11, 255, 1})
    ->Args({15, 10, 255, 1})
    ->Args({202, 259, 255, 0})
    ->Args({202, 259, 128, 0});

// Arg: the display scale; above 1 the composed window is enlarged after, as
// the window shows it on a denser display.
void BM_WindowPaint(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  struct Image {
    int width, height, count;
  };
  // Background, knob, EBS toggle, close, about and donate buttons.
  const Image images[] = {{202, 259, 1}, {15, 10, 7}, {23, 11, 1}, {10, 9, 1}, {14, 9, 1}, {10, 9, 1}};
  const char* const files[] = {"background.png", "knob.png", "ebs_on.png", "close.png", "about.png", "donate.png"};
  std::vector<std::unique_ptr<LICE_MemBitmap>> drawn;
  for (const char* file : files) {
    drawn.emplace_back(decoded(file));
    if (!drawn.back()) {
      state.SkipWithError("a skin image did not decode");
      return;
    }
  }
  LICE_MemBitmap back_buffer(202, 259), shown(202 * scale, 259 * scale);
  int pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (int k = 0; k < images[i].count; ++k) {
        // The background fills the window, as the window draws it; the
        // controls lie inside it, each drawn whole.
        const int x = i == 0 ? 0 : 40 + 17 * k, y = i == 0 ? 0 : 30 + 20 * static_cast<int>(i);
        const BlitRect all = {0, 0, images[i].width, images[i].height};
        blit(&back_buffer, drawn[i].get(), x, y, &all, 1.0f, blit_copy_by_alpha);
        pixels += images[i].width * images[i].height;
      }
    }
    if (scale > 1) scale_up(&shown, &back_buffer, scale);
    benchmark::DoNotOptimize(back_buffer.pixels());
    benchmark::DoNotOptimize(shown.pixels());
    benchmark::ClobberMemory();
  }
  report(state, pixels, 1);
}
BENCHMARK(BM_WindowPaint)->ArgName("scale")->Arg(1)->Arg(2)->Arg(3);

void BM_Memcpy(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<uint32_t> src(size_t(width) * height, 0x80123456u), dest(size_t(width) * height);
  for (auto _ : state) {
    std::memcpy(dest.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  report(state, width, height);
}
// The last: as many pixels as a whole paint copies (202 x 259 + 7 x 15 x 10 + 23 x 11 + 2 x 10 x 9 + 14 x 9).
BENCHMARK(BM_Memcpy)
    ->ArgNames({"w", "h"})
    ->Args({202, 259})
    ->Args({147, 171})
    ->Args({23, 11})
    ->Args({15, 10})
    ->Args({53927, 1});

}  // namespace

BENCHMARK_MAIN();
