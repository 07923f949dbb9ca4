#include "uefi/services/pages.h"

#include <algorithm>
#include <optional>

#include "uefi/services/memory_map.h"
#include "uefi/services/pool.h"

namespace {

constexpr uint64_t address_space_end = uint64_t{1} << 32;

std::optional<uint32_t> place_in(const EFI_MEMORY_DESCRIPTOR& region, uint32_t pages, uint32_t alignment,
                                 uint32_t lowest_address) {
  // What is put in hot-pluggable memory would pin it for good.
  if (region.Type != EfiConventionalMemory || region.Attribute & EFI_MEMORY_HOT_PLUGGABLE) {
    return std::nullopt;
  }
  if (region.PhysicalStart >= address_space_end) return std::nullopt;

  const uint64_t start = align_up(std::max<uint64_t>(region.PhysicalStart, lowest_address), alignment);
  const uint64_t end = start + uint64_t{pages} * EFI_PAGE_SIZE;
  const uint64_t region_end = region.PhysicalStart + region.NumberOfPages * EFI_PAGE_SIZE;
  if (end > std::min(region_end, address_space_end)) return std::nullopt;
  return static_cast<uint32_t>(start);
}

}  // namespace

EFI_STATUS allocate_pages_at(uint32_t size, uint32_t address) {
  EFI_PHYSICAL_ADDRESS start = address;
  return boot_services().AllocatePages(AllocateAddress, EfiLoaderData, pages_for(size), &start);
}

EFI_STATUS allocate_pages_below(uint32_t size, uint32_t& address, uint32_t highest_address) {
  const uint32_t end_of_last_whole_page = ((highest_address + 1) & ~(EFI_PAGE_SIZE - 1)) - 1;
  EFI_PHYSICAL_ADDRESS place = end_of_last_whole_page;
  const EFI_STATUS status =
      boot_services().AllocatePages(AllocateMaxAddress, EfiLoaderData, pages_for(size), &place);
  if (!failed(status)) address = static_cast<uint32_t>(place);
  return status;
}

EFI_STATUS allocate_pages_first_fit(uint32_t size, uint32_t alignment, uint32_t& address,
                                    uint32_t lowest_address) {
  memory_map_record* record;
  if (auto status = get_memory_map_record(record, /*publish=*/false); failed(status)) return status;
  const pool_block map(record);

  for (const EFI_MEMORY_DESCRIPTOR& region : map->descriptors()) {
    const auto start = place_in(region, pages_for(size), std::max(alignment, EFI_PAGE_SIZE), lowest_address);
    if (start && !failed(allocate_pages_at(size, *start))) {
      address = *start;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

void free_pages_sized(uint32_t size, uint32_t address) {
  if (size != 0 && !boot_services_closed) boot_services().FreePages(address, pages_for(size));
}

EFI_STATUS page_block::allocate_below(uint32_t size, uint32_t highest_address) {
  uint32_t address;
  const EFI_STATUS status = allocate_pages_below(size, address, highest_address);
  if (!failed(status)) reset(size, address);
  return status;
}

void page_block::reset(uint32_t size, uint32_t address) {
  free_pages_sized(std::exchange(size_, size), std::exchange(address_, address));
}
