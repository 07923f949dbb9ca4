// dt_handoff: the tree that the kernel receives on the UEFI road. Its /chosen holds the command line and
// says where the system table and the final memory map are.
#pragma once

#include "uefi/services/memory_map.h"

constexpr uint32_t new_tree_room = 2 << 20;

uint32_t total_size_of(const void* tree);

// Builds the packed tree in the `new_tree_room` bytes at `new_tree`, from the `source_size` bytes at `source`
// or, if that is null, from nothing. The memory map's properties are placeholders of their final length.
[[nodiscard]] bool build_kernel_tree(void* new_tree, const void* source, uint32_t source_size,
                                     const char* command_line);

// Fills the placeholders in. It changes no size and calls no firmware service.
[[nodiscard]] bool record_memory_map(void* new_tree, memory_map_record& map);
