// Where the kernel goes on the UEFI road.
#pragma once

#include "uefi/api/base.h"

struct kernel_region {
  uint32_t placed_kernel_address;
  uint32_t reserve_addr;  // the pages that hold the kernel and the section table below it
  uint32_t reserve_span;
};

// On failure nothing is allocated and `region` is not written.
EFI_STATUS reserve_kernel_region(kernel_region& region);

// Copies an image into new pages, at the preferred address if that is free, and updates `image_address`.
// The old pages stay allocated. The boot itself has no use for this.
EFI_STATUS move_image_to_new_pages(uint32_t* image_address, uint32_t image_size, uint32_t allocation_size,
                                   uint32_t preferred_address, uint32_t alignment, uint32_t lowest_address);
