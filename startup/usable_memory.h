#pragma once

#include <cstdint>

// The start of the RAM that the kernel may use according to the boot loader's device tree, rounded up to
// 2 MiB. Where the tree cannot tell, or `tree` is null or a tag list, it is `provisional_start`.
// Runs before the GOT fix-up.
extern "C" uint32_t find_usable_memory_start(uint32_t provisional_start, const void* tree);
