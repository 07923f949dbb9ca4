#pragma once

#include <cstdint>

// Decodes the kernel to `kernel_address` and enters it. Boot services must have been left.
extern "C" [[noreturn]] void uefi_handoff(uint32_t kernel_address, const void* tree, uint32_t tree_size);
