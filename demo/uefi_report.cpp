#include "demo/uefi_report.h"

#include <libfdt.h>

#include <span>

#include "demo/console.h"
#include "uefi/api/event_log.h"
#include "uefi/services/firmware.h"
#include "uefi/services/memory_map.h"
#include "uefi/tables/cpu_state.h"
#include "uefi/tables/initrd.h"
#include "uefi/tables/memreserve.h"
#include "uefi/tables/random_seed.h"
#include "uefi/tables/screen.h"
#include "uefi/tables/tpm_log.h"

namespace {

// The last cell of a property of /chosen, or 0.
uint32_t chosen_value(const void* tree, const char* name) {
  int length;
  const auto* cells =
      static_cast<const fdt32_t*>(fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), name, &length));
  return cells && length >= 4 ? fdt32_ld(cells + length / 4 - 1) : 0;
}

// SetVirtualAddressMap has made the system table's pointers virtual, and the MMU is off.
template <typename T>
T* physical(T* pointer, descriptor_range map) {
  for (const EFI_MEMORY_DESCRIPTOR& region : map) {
    const uint64_t offset = address_of(pointer) - region.VirtualStart;
    const bool is_mapped = region.Attribute & EFI_MEMORY_RUNTIME && region.VirtualStart != UINT64_MAX;
    if (is_mapped && offset < region.NumberOfPages * EFI_PAGE_SIZE) {
      return pointer_to<T>(static_cast<uint32_t>(region.PhysicalStart + offset));
    }
  }
  return pointer;
}

void report_memory(descriptor_range map) {
  uint64_t free_pages = 0;
  uint32_t runtime_regions = 0;
  uint64_t first_virtual = 0;
  for (const EFI_MEMORY_DESCRIPTOR& region : map) {
    if (region.Type == EfiConventionalMemory) free_pages += region.NumberOfPages;
    if (region.Attribute & EFI_MEMORY_RUNTIME && runtime_regions++ == 0) first_virtual = region.VirtualStart;
  }
  report("memory", "regions=", map.count(),
         " free_mib=", static_cast<uint32_t>(free_pages * EFI_PAGE_SIZE >> 20),
         " runtime_regions=", runtime_regions, " first_virtual=", hex{first_virtual});
}

void describe(const memory_map_record& map) {
  print(" size=", map.memory_map_size, " descriptor_size=", map.descriptor_size,
        " version=", map.descriptor_version, " key=", map.memory_map_key, " room=", map.descriptor_room);
}

void describe(const cpu_state_record& state) {
  print(" entry_cpsr=", hex{state.at_entry.cpsr}, " entry_control=", hex{state.at_entry.control},
        " exit_cpsr=", hex{state.at_exit.cpsr}, " exit_control=", hex{state.at_exit.control});
}

void describe(const memreserve_record& record) {
  print(" words=", record.words[0], ",", record.words[1], ",", hex{record.long_word});
}

void describe(const initrd_table& disk) { print(" base=", hex{disk.base}, " size=", disk.size); }

void describe(const random_seed_table& seed) { print(" size=", seed.seed_size); }

void describe(const screen_description& screen) {
  print(" width=", screen.frame_width, " height=", screen.frame_height, " bits=", screen.bits_per_pixel,
        " line=", screen.line_bytes,
        " base=", hex{uint64_t{screen.frame_base_high} << 32 | screen.frame_base_low},
        " bytes=", screen.frame_bytes);
}

void describe(const tpm_event_log_table& log) {
  print(" version=", log.log_version, " size=", log.log_size,
        " final_events_size=", log.final_events_size_at_copy);
}

void describe(const EFI_TCG2_FINAL_EVENTS_TABLE& events) {
  print(" count=", static_cast<uint32_t>(events.NumberOfEvents));
}

template <typename Record>
void report_table(std::span<const EFI_CONFIGURATION_TABLE> tables, const EFI_GUID& guid, const char* name) {
  for (const EFI_CONFIGURATION_TABLE& table : tables) {
    if (table.VendorGuid != guid) continue;
    begin_line(name);
    print("at=", hex{address_of(table.VendorTable)});
    describe(*static_cast<const Record*>(table.VendorTable));
    print("\n");
  }
}

}  // namespace

void report_uefi_state(const void* tree) {
  const auto* system_table = pointer_to<EFI_SYSTEM_TABLE>(chosen_value(tree, "kestu,uefi-system-table"));
  if (!system_table) return;

  const descriptor_range map(pointer_to(chosen_value(tree, "kestu,uefi-mmap-start")),
                             chosen_value(tree, "kestu,uefi-mmap-size"),
                             chosen_value(tree, "kestu,uefi-mmap-desc-size"));
  report_memory(map);

  print("Configuration tables\n");
  const std::span tables(physical(system_table->ConfigurationTable, map), system_table->NumberOfTableEntries);
  report_table<memory_map_record>(tables, KESTU_EFI_MEMORY_MAP_TABLE_GUID, "memory map");
  report_table<cpu_state_record>(tables, KESTU_EFI_CPU_STATE_GUID, "CPU state");
  report_table<memreserve_record>(tables, KESTU_EFI_MEMRESERVE_CONFIG_TABLE_GUID, "reservations");
  report_table<initrd_table>(tables, KESTU_EFI_INITRD_MEDIA_GUID, "RAM disk");
  report_table<random_seed_table>(tables, KESTU_EFI_RNG_SEED_TABLE_GUID, "random seed");
  report_table<screen_description>(tables, KESTU_EFI_SCREEN_DESCRIPTION_GUID, "screen");
  report_table<tpm_event_log_table>(tables, KESTU_EFI_TPM_LOG_TABLE_GUID, "TPM log");
  report_table<EFI_TCG2_FINAL_EVENTS_TABLE>(tables, EFI_TCG2_FINAL_EVENTS_TABLE_GUID, "final events");
}
