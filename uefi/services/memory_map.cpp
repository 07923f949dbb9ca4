#include "uefi/services/memory_map.h"

#include "uefi/services/config_table.h"

namespace {

// The map grows when the record itself is allocated, and may grow again before a second attempt to exit.
constexpr uint32_t spare_descriptors = 32;

bool is_usable(uint32_t descriptor_size) { return descriptor_size >= sizeof(EFI_MEMORY_DESCRIPTOR); }

}  // namespace

EFI_STATUS probe_memory_map(memory_map_shape& shape) {
  shape = {};
  UINTN key;
  const EFI_STATUS status = boot_services().GetMemoryMap(&shape.size, nullptr, &key, &shape.descriptor_size,
                                                         &shape.descriptor_version);
  return status == EFI_BUFFER_TOO_SMALL && is_usable(shape.descriptor_size) ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS refill_memory_map_record(memory_map_record& record) {
  record.memory_map_size = record.descriptor_room;
  const EFI_STATUS status =
      boot_services().GetMemoryMap(&record.memory_map_size, record.first_descriptor(), &record.memory_map_key,
                                   &record.descriptor_size, &record.descriptor_version);
  if (failed(status)) return status;
  return is_usable(record.descriptor_size) ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS get_memory_map_record(memory_map_record*& record, bool publish) {
  memory_map_shape shape;
  if (auto status = probe_memory_map(shape); failed(status)) return status;
  const uint32_t room = shape.size + spare_descriptors * shape.descriptor_size;

  pool_block<memory_map_record> block;
  const EFI_MEMORY_TYPE type = publish ? EfiACPIReclaimMemory : EfiLoaderData;
  if (auto status = block.allocate(type, uint32_t{sizeof(memory_map_record)} + room); failed(status)) {
    return status;
  }
  memory_map_record* const map = block.get();
  map->descriptor_room = room;

  // Installing a table can allocate, which would make the map stale: so that comes first.
  if (publish) {
    if (auto status = publish_table(KESTU_EFI_MEMORY_MAP_TABLE_GUID, block); failed(status)) return status;
  }
  if (auto status = refill_memory_map_record(*map); failed(status)) {
    if (publish) withdraw_table(KESTU_EFI_MEMORY_MAP_TABLE_GUID, map);
    return status;
  }

  block.release();
  record = map;
  return EFI_SUCCESS;
}
