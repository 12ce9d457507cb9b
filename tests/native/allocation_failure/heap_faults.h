// This test binary replaces the C allocation functions (and so new, libpng's and
// zlib's allocations) with ones that can refuse a planned call and that count the
// blocks held. They forward to the allocator found next, which under the address
// sanitizer is the sanitizer's own, so its checks still see every block.
#pragma once

// Refuses the n-th allocation from now (1 = the next), or from the n-th on when
// every_later is true; 0 refuses nothing. Counting restarts.
void plan_heap_failure(long n, bool every_later = false);
// Whether the planned refusal happened since the plan.
bool heap_failure_happened();
// Allocations made since the plan, refused ones included.
long heap_allocations_seen();
// Blocks currently held through malloc, calloc and realloc.
long heap_blocks_held();
