#include "decompress/heap.h"

namespace {
constexpr uint32_t block_alignment = 8;
}

uint32_t heap_start;
uint32_t heap_end;
uint32_t heap_bump;
int32_t heap_live_count;

void* heap_alloc(size_t size) {
  if (size > INT32_MAX) return nullptr;

  const uint32_t next = heap_bump ? heap_bump : heap_start;
  const uint32_t block = (next + block_alignment - 1) & ~(block_alignment - 1);
  heap_bump = block + static_cast<uint32_t>(size);
  if (heap_bump >= heap_end) return nullptr;

  ++heap_live_count;
  return reinterpret_cast<void*>(uintptr_t{block});
}

void heap_release(void*) {
  if (--heap_live_count == 0) heap_bump = heap_start;
}
