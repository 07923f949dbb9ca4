// The decoder's allocator. It hands decompressor_heap out in ascending order and takes nothing back
// until every block has been released.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
extern uint32_t heap_start;
extern uint32_t heap_end;   // exclusive
extern uint32_t heap_bump;  // the next free byte, or 0 before the first request
extern int32_t heap_live_count;

// An 8-byte-aligned block that ends below heap_end, or null. A request that does not fit still uses its
// space up; one that is negative as a 32-bit number changes nothing.
void* heap_alloc(size_t size);

void heap_release(void* block);
}
