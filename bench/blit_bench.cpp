// Copying the window's images by their alpha, as the window paints them,
// against memcpy of the same bytes. Sizes: the background (202 x 259), the
// about panel (147 x 171), the EBS toggle (23 x 11) and the slider knob (15 x 10);
// and a whole paint of the main window: its background, seven knobs, the
// toggle and three buttons.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "surfaces/blit.h"
#include "surfaces/lice_mem_bitmap.h"

namespace {

void fill(LICE_MemBitmap& image, uint32_t alpha) {
  uint32_t* p = image.pixels();
  for (int i = 0; i < image.width() * image.height(); ++i)
    p[i] = (alpha << 24) | (static_cast<uint32_t>(i * 2654435761u) & 0xffffffu);
}

void report(benchmark::State& state, int width, int height) {
  const double pixels = static_cast<double>(state.iterations()) * width * height;
  state.counters["Mpixel_per_s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
}

// Args: width, height, source alpha (255 opaque as every skin image, 128 half transparent).
void BM_BlitByAlpha(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  LICE_MemBitmap src(width, height), dest(width, height);
  fill(src, static_cast<uint32_t>(state.range(2)));
  fill(dest, 255);
  const BlitRect all = {0, 0, width, height};
  for (auto _ : state) {
    blit(&dest, &src, 0, 0, &all, 1.0f, blit_copy_by_alpha);
    benchmark::DoNotOptimize(dest.pixels());
    benchmark::ClobberMemory();
  }
  report(state, width, height);
}
BENCHMARK(BM_BlitByAlpha)
    ->ArgNames({"w", "h", "alpha"})
    ->Args({202, 259, 255})
    ->Args({147, 171, 255})
    ->Args({23, 11, 255})
    ->Args({15, 10, 255})
    ->Args({202, 259, 128});

void BM_WindowPaint(benchmark::State& state) {
  struct Image {
    int width, height, count;
  };
  // Background, knob, EBS toggle, close, about and donate buttons.
  const Image images[] = {{202, 259, 1}, {15, 10, 7}, {23, 11, 1}, {10, 9, 1}, {14, 9, 1}, {10, 9, 1}};
  std::vector<LICE_MemBitmap*> drawn;
  for (const Image& image : images) {
    drawn.push_back(new LICE_MemBitmap(image.width, image.height));
    fill(*drawn.back(), 255);
  }
  LICE_MemBitmap back_buffer(202, 259);
  int pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (int k = 0; k < images[i].count; ++k) {
        const BlitRect all = {0, 0, images[i].width, images[i].height};
        blit(&back_buffer, drawn[i], 40 + 17 * k, 30 + 20 * static_cast<int>(i), &all, 1.0f,
             blit_copy_by_alpha);
        pixels += images[i].width * images[i].height;
      }
    }
    benchmark::DoNotOptimize(back_buffer.pixels());
    benchmark::ClobberMemory();
  }
  for (LICE_MemBitmap* image : drawn) delete image;
  report(state, pixels, 1);
}
BENCHMARK(BM_WindowPaint);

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
