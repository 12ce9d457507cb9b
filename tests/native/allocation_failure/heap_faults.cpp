/*
 * Replaces malloc, calloc, realloc and free for the whole binary with versions that find the next
 * allocator through dlsym(RTLD_NEXT) on first use, number every allocation in the shared counter
 * seen, and refuse the planned one with ENOMEM. A second counter, held, rises for each block
 * malloc or calloc hands out and falls on free and on realloc to size zero. While dlsym is still
 * being resolved, blocks come from a static bootstrap buffer that free and realloc recognise and
 * leave alone. Tests call plan_heap_failure before the code under test and read the query
 * functions afterwards.
 */
#include "heap_faults.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstddef>

// The sanitizer's runtime calls these while it sets itself up, before its shadow
// memory exists: they must not be instrumented, nor call anything that is.
#define UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined")))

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

UNINSTRUMENTED void* bootstrap_block(size_t size) {
  // Rounds the size up to the maximal alignment, so with an alignment of 16 a request for 20 bytes
  // takes 32; gives null once the 4096 bytes are spent.
  size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (bootstrap_used + size > sizeof bootstrap) return nullptr;
  void* block = bootstrap + bootstrap_used;
  bootstrap_used += size;
  return block;
}

UNINSTRUMENTED bool from_bootstrap(void* block) {
  return block >= static_cast<void*>(bootstrap) && block < static_cast<void*>(bootstrap + sizeof bootstrap);
}

UNINSTRUMENTED void resolve() {
  // resolving stops the recursion when dlsym allocates: the nested malloc returns here at once,
  // finds next_malloc still null and takes a bootstrap block; next_free is set last, so it marks a
  // finished lookup.
  if (next_free || resolving) return;
  resolving = true;
  next_malloc = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
  next_calloc = reinterpret_cast<Calloc>(dlsym(RTLD_NEXT, "calloc"));
  next_realloc = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
  next_free = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "free"));
  resolving = false;
}

long planned = 0;
bool refuse_later = false;
long seen = 0;
bool refused = false;
long held = 0;

UNINSTRUMENTED long add(long& counter, long n) { return __atomic_add_fetch(&counter, n, __ATOMIC_SEQ_CST); }

// n is this call's number since the plan, counting from 1; with a plan of 3, calls 1, 2 and 4
// onward pass and only call 3 is refused, unless refuse_later makes call 3 and every later one
// fail.
UNINSTRUMENTED bool allowed() {
  const long n = add(seen, 1);
  const long plan = __atomic_load_n(&planned, __ATOMIC_SEQ_CST);
  if (plan == 0 || n < plan || (n > plan && !__atomic_load_n(&refuse_later, __ATOMIC_SEQ_CST))) return true;
  __atomic_store_n(&refused, true, __ATOMIC_SEQ_CST);
  errno = ENOMEM;
  return false;
}

UNINSTRUMENTED void note_held(void* block) {
  if (block) add(held, 1);
}
}  // namespace

// planned is stored last, so the new plan takes effect only after the counts have restarted.
void plan_heap_failure(long n, bool every_later) {
  __atomic_store_n(&refuse_later, every_later, __ATOMIC_SEQ_CST);
  __atomic_store_n(&seen, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&refused, false, __ATOMIC_SEQ_CST);
  __atomic_store_n(&planned, n, __ATOMIC_SEQ_CST);
}

bool heap_failure_happened() { return __atomic_load_n(&refused, __ATOMIC_SEQ_CST); }
long heap_allocations_seen() { return __atomic_load_n(&seen, __ATOMIC_SEQ_CST); }
long heap_blocks_held() { return __atomic_load_n(&held, __ATOMIC_SEQ_CST); }

extern "C" {

UNINSTRUMENTED void* malloc(size_t size) {
  resolve();
  if (!next_malloc) return bootstrap_block(size);
  if (!allowed()) return nullptr;
  void* block = next_malloc(size);
  note_held(block);
  return block;
}

UNINSTRUMENTED void* calloc(size_t count, size_t size) {
  resolve();
  if (!next_calloc) return bootstrap_block(count * size);  // zeroed: static storage
  if (!allowed()) return nullptr;
  void* block = next_calloc(count, size);
  note_held(block);
  return block;
}

UNINSTRUMENTED void* realloc(void* block, size_t size) {
  resolve();
  // A bootstrap block cannot be grown or handed on, so null is returned.
  if (from_bootstrap(block)) return nullptr;
  if (!block) return malloc(size);
  // Resizing to zero is counted as giving the block back.
  if (size == 0) {
    add(held, -1);
    return next_realloc(block, size);
  }
  // A successful realloc leaves held unchanged, since one block goes out as one comes in.
  if (!allowed()) return nullptr;  // the block stays as it was
  return next_realloc(block, size);
}

UNINSTRUMENTED void free(void* block) {
  // Bootstrap blocks are never returned to the allocator.
  if (!block || from_bootstrap(block)) return;
  resolve();
  add(held, -1);
  next_free(block);
}

}  // extern "C"
