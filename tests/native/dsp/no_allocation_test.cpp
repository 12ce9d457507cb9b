// The processor runs on the player's playback thread: it must never reach the
// heap. This binary replaces the global allocation functions with counting ones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "dsp/sample_rate.h"
#include "processor_fixture.h"

namespace {
std::atomic<long> heap_calls{0};
}

// Kept out of line so the compiler does not pair an inlined malloc with the
// caller's delete and warn about a mismatch that the replacement makes legal.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++heap_calls;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept {
  ++heap_calls;
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// C allocation too: glibc exposes its own entry points, so these can forward.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t size) {
  ++heap_calls;
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  ++heap_calls;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  ++heap_calls;
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  ++heap_calls;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  ++heap_calls;
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : 12;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  ++heap_calls;
  return __libc_memalign(alignment, size);
}
void free(void* p) {
  ++heap_calls;
  __libc_free(p);
}
}
#define TESMAR_COUNTS_C_HEAP 1
#endif

namespace {

using ProcessorHeap = ProcessorTest;

TEST_F(ProcessorHeap, CountingHooksSeeAllocations) {
  const long before = heap_calls;
  std::vector<int>* v = new std::vector<int>(100);
  delete v;
#ifdef TESMAR_COUNTS_C_HEAP
  std::free(std::malloc(16));
  EXPECT_GE(heap_calls - before, 6);
#else
  EXPECT_GE(heap_calls - before, 4);
#endif
}

TEST_F(ProcessorHeap, ProcessingNeverTouchesTheHeap) {
  std::vector<short> block(2 * 8192);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<short>((i * 7919) % 65536);
  std::vector<float> left(8192), right(8192);
  for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = block[i] / 32768.0f;
  static SampleRateMap map;
  derive_sample_rate_map(map, 96000);
  RateDelayState delay_state{};
  for (int ebs : {0, 1}) {
    parameters.vbass_enable = ebs;
    const long before = heap_calls;
    for (int frames : {1, 64, 576, 8192}) {
      process_samples(parameters, state, block.data(), frames, 16, 2);
      process_float(parameters, state, left.data(), right.data(), left.data(), right.data(), frames);
      process_float_at_rate(parameters, map.timing[50], state, delay_state, left.data(), right.data(), left.data(),
                            right.data(), frames);
    }
    process_samples(parameters, state, block.data(), 576, 8, 2);
    modify_samples(nullptr, block.data(), 576, 16, 2, 44100);
    EXPECT_EQ(heap_calls - before, 0) << "EBS " << ebs;
  }
}

}  // namespace
