// Copying a whole window-sized image by its alpha, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "surfaces/blit.h"
#include "surfaces/lice_mem_bitmap.h"

namespace {

constexpr int width = 202;
constexpr int height = 259;

void fill(LICE_MemBitmap& image, uint32_t alpha) {
  uint32_t* p = image.pixels();
  for (int i = 0; i < width * height; ++i)
    p[i] = (alpha << 24) | (static_cast<uint32_t>(i * 2654435761u) & 0xffffffu);
}

void report(benchmark::State& state) {
  const double pixels = static_cast<double>(state.iterations()) * width * height;
  state.counters["Mpixel_per_s"] =
      benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
}

// Arg: source alpha (255 opaque, 128 half transparent).
void BM_BlitByAlpha(benchmark::State& state) {
  LICE_MemBitmap src(width, height), dest(width, height);
  fill(src, static_cast<uint32_t>(state.range(0)));
  fill(dest, 255);
  const BlitRect all = {0, 0, width, height};
  for (auto _ : state) {
    blit(&dest, &src, 0, 0, &all, 1.0f, blit_copy_by_alpha);
    benchmark::DoNotOptimize(dest.pixels());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_BlitByAlpha)->ArgName("alpha")->Arg(255)->Arg(128);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> src(width * height, 0x80123456u), dest(width * height);
  for (auto _ : state) {
    std::memcpy(dest.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
