// Copying the window's images by their alpha, as the window paints them,
// against memcpy of the same bytes. Sizes: the background (202 x 259), the
// about panel (147 x 171), the EBS toggle (23 x 11) and the slider knob (15 x 10).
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
  state.counters["Mpixel_per_s"] =
      benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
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
BENCHMARK(BM_Memcpy)->ArgNames({"w", "h"})->Args({202, 259})->Args({147, 171})->Args({23, 11})->Args({15, 10});

}  // namespace

BENCHMARK_MAIN();
