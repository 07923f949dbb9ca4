// The virtual addresses at which the kernel will call the firmware's runtime services.
#pragma once

#include "uefi/services/memory_map.h"
#include "uefi/services/pool.h"

// What SetVirtualAddressMap is told. With opt_novamap it stays empty.
struct runtime_map {
  pool_block<uint8_t> runtime_descriptors;
  memory_map_shape shape{};  // of the whole map when the buffer was allocated; its size is the buffer's
  uint32_t runtime_count = 0;
};

// Early, because nothing may be allocated once the final map has been read.
EFI_STATUS allocate_runtime_map_buffer(runtime_map& runtime);

// Writes each runtime region's VirtualStart into `map` and copies its descriptor to `runtime`. With
// opt_novamap, the addresses are the physical ones and nothing is copied. Calls no firmware service.
// EFI_LOAD_ERROR means that the descriptors do not fit.
EFI_STATUS assign_runtime_virtual_addresses(descriptor_range map, runtime_map& runtime);

// After the exit from boot services. If the firmware refuses, `map` is marked to tell the kernel so.
void switch_to_virtual_addresses(const runtime_map& runtime, descriptor_range map);
