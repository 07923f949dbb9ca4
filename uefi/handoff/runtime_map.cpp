#include "uefi/handoff/runtime_map.h"

#include <string.h>

#include "uefi/services/pages.h"
#include "uefi/services/settings.h"

namespace {

constexpr uint64_t first_virtual_address = 0x20000000;
constexpr uint64_t no_virtual_address = UINT64_MAX;

// A region keeps its place within the largest page, and a large one can be mapped in blocks.
constexpr uint64_t largest_page_size = 64 << 10;
constexpr uint64_t block_size = 2 << 20;

bool is_runtime(const EFI_MEMORY_DESCRIPTOR& region) { return region.Attribute & EFI_MEMORY_RUNTIME; }

uint64_t take_virtual_range(uint64_t& cursor, const EFI_MEMORY_DESCRIPTOR& region) {
  const uint64_t offset = region.PhysicalStart % largest_page_size;
  const uint64_t span = offset + region.NumberOfPages * EFI_PAGE_SIZE;
  const bool fills_a_block = region.PhysicalStart % block_size == 0 && span >= block_size;

  const uint64_t start = align_up(cursor, fills_a_block ? block_size : largest_page_size);
  cursor = start + span;
  return start + offset;
}

}  // namespace

EFI_STATUS allocate_runtime_map_buffer(runtime_map& runtime) {
  if (auto status = probe_memory_map(runtime.shape); failed(status)) return status;
  return runtime.runtime_descriptors.allocate(EfiLoaderData, runtime.shape.size);
}

EFI_STATUS assign_runtime_virtual_addresses(descriptor_range map, runtime_map& runtime) {
  uint64_t cursor = first_virtual_address;
  runtime.runtime_count = 0;

  for (EFI_MEMORY_DESCRIPTOR& region : map) {
    if (!is_runtime(region)) continue;
    if (opt_novamap) {
      region.VirtualStart = region.PhysicalStart;
      continue;
    }

    const uint32_t used = runtime.runtime_count * map.stride();
    if (runtime.shape.size - used < map.stride()) return EFI_LOAD_ERROR;
    region.VirtualStart = take_virtual_range(cursor, region);
    memcpy(runtime.runtime_descriptors.get() + used, &region, map.stride());
    ++runtime.runtime_count;
  }
  return EFI_SUCCESS;
}

void switch_to_virtual_addresses(const runtime_map& runtime, descriptor_range map) {
  const memory_map_shape& shape = runtime.shape;
  const EFI_STATUS status = runtime_services().SetVirtualAddressMap(
      runtime.runtime_count * shape.descriptor_size, shape.descriptor_size, shape.descriptor_version,
      runtime.runtime_descriptors.get());
  if (!failed(status)) return;

  for (EFI_MEMORY_DESCRIPTOR& region : map) {
    if (is_runtime(region)) region.VirtualStart = no_virtual_address;
  }
}
