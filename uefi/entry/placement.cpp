#include "uefi/entry/placement.h"

#include <string.h>

#include "image/layout.h"
#include "image/payload.h"
#include "uefi/services/message.h"
#include "uefi/services/pages.h"

namespace {

constexpr uint32_t base_alignment = 2 << 20;

// Enough to hold the reservation wherever the block begins.
constexpr uint32_t oversized_span = reservation_size + base_alignment;

static_assert(reservation_offset + section_table_size <= kernel_offset,
              "the section table must be reserved too");

// The base may lie a little below the block: nothing is put there.
uint32_t choose_kernel_base(uint32_t block) {
  const uint32_t boundary_below = block & ~(base_alignment - 1);
  if (block - boundary_below <= reservation_offset) return boundary_below;

  const uint32_t kernel_base = boundary_below + base_alignment;
  print_message(AT_INFO "Free memory starts at 0x%lx, setting kernel_base to 0x%lx\n", block, kernel_base);
  return kernel_base;
}

}  // namespace

EFI_STATUS reserve_kernel_region(kernel_region& region) {
  uint32_t block;
  const EFI_STATUS status = decompressed_size_word > uefi_kernel_size_limit
                                ? EFI_OUT_OF_RESOURCES
                                : allocate_pages_first_fit(oversized_span, EFI_PAGE_SIZE, block, 0);
  if (failed(status)) {
    print_message(AT_ERROR "ERROR: Unable to allocate memory for uncompressed kernel.\n");
    return status;
  }

  const uint32_t kernel_base = choose_kernel_base(block);
  region = {.placed_kernel_address = kernel_base + kernel_offset,
            .reserve_addr = kernel_base + reservation_offset,
            .reserve_span = reservation_size};

  const uint32_t head = region.reserve_addr - block;
  free_pages_sized(head, block);
  free_pages_sized(oversized_span - head - region.reserve_span, region.reserve_addr + region.reserve_span);

  print_message(AT_DEBUG "DEBUG: image addr == 0x%lx, reserve_addr == 0x%lx\n", region.placed_kernel_address,
                region.reserve_addr);
  return EFI_SUCCESS;
}

EFI_STATUS move_image_to_new_pages(uint32_t* image_address, uint32_t image_size, uint32_t allocation_size,
                                   uint32_t preferred_address, uint32_t alignment, uint32_t lowest_address) {
  if (!image_address || image_size == 0 || image_size > allocation_size) return EFI_INVALID_PARAMETER;

  uint32_t new_address = preferred_address;
  EFI_STATUS status = allocate_pages_at(allocation_size, preferred_address);
  if (failed(status)) {
    status = allocate_pages_first_fit(allocation_size, alignment, new_address, lowest_address);
  }
  if (failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to allocate usable memory for kernel.\n");
    return status;
  }

  memcpy(pointer_to(new_address), pointer_to(*image_address), image_size);
  *image_address = new_address;
  return EFI_SUCCESS;
}
