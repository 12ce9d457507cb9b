#include "heap_faults.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);

Malloc next_malloc;
Calloc next_calloc;
Realloc next_realloc;
Free next_free;

// dlsym may allocate while the forwarding functions are being looked up;
// those few blocks come from here and are never given back.
alignas(std::max_align_t) char bootstrap[4096];
size_t bootstrap_used = 0;
bool resolving = false;

void* bootstrap_block(size_t size) {
  size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (bootstrap_used + size > sizeof bootstrap) return nullptr;
  void* block = bootstrap + bootstrap_used;
  bootstrap_used += size;
  return block;
}

bool from_bootstrap(void* block) {
  return block >= static_cast<void*>(bootstrap) && block < static_cast<void*>(bootstrap + sizeof bootstrap);
}

void resolve() {
  if (next_free || resolving) return;
  resolving = true;
  next_malloc = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
  next_calloc = reinterpret_cast<Calloc>(dlsym(RTLD_NEXT, "calloc"));
  next_realloc = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
  next_free = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "free"));
  resolving = false;
}

std::atomic<long> planned{0};
std::atomic<bool> refuse_later{false};
std::atomic<long> seen{0};
std::atomic<bool> refused{false};
std::atomic<long> held{0};

bool allowed() {
  const long n = ++seen;
  const long plan = planned;
  if (plan == 0 || n < plan || (n > plan && !refuse_later)) return true;
  refused = true;
  errno = ENOMEM;
  return false;
}

void note_held(void* block) {
  if (block) ++held;
}
}  // namespace

void plan_heap_failure(long n, bool every_later) {
  refuse_later = every_later;
  seen = 0;
  refused = false;
  planned = n;
}

bool heap_failure_happened() { return refused; }
long heap_allocations_seen() { return seen; }
long heap_blocks_held() { return held; }

extern "C" {

void* malloc(size_t size) {
  resolve();
  if (!next_malloc) return bootstrap_block(size);
  if (!allowed()) return nullptr;
  void* block = next_malloc(size);
  note_held(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  resolve();
  if (!next_calloc) return bootstrap_block(count * size);  // zeroed: static storage
  if (!allowed()) return nullptr;
  void* block = next_calloc(count, size);
  note_held(block);
  return block;
}

void* realloc(void* block, size_t size) {
  resolve();
  if (from_bootstrap(block)) return nullptr;
  if (!block) return malloc(size);
  if (size == 0) {
    --held;
    return next_realloc(block, size);
  }
  if (!allowed()) return nullptr;  // the block stays as it was
  return next_realloc(block, size);
}

void free(void* block) {
  if (!block || from_bootstrap(block)) return;
  resolve();
  --held;
  next_free(block);
}

}  // extern "C"
