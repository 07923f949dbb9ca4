#include "uefi/handoff/exit.h"

#include "uefi/handoff/pci.h"
#include "uefi/services/config_table.h"
#include "uefi/services/settings.h"

EFI_STATUS exit_boot_services_with_map(EFI_HANDLE image_handle, void* context, final_map_callback callback) {
  if (opt_disable_early_pci_dma) disable_pci_bus_mastering();

  memory_map_record* map;
  if (auto status = get_memory_map_record(map, /*publish=*/true); failed(status)) return status;
  if (auto status = callback(*map, context); failed(status)) {
    withdraw_table(KESTU_EFI_MEMORY_MAP_TABLE_GUID, map);
    return status;
  }

  boot_services_closed = true;
  const EFI_STATUS first_attempt = boot_services().ExitBootServices(image_handle, map->memory_map_key);
  if (first_attempt != EFI_INVALID_PARAMETER) return first_attempt;

  // An event changed the map under us. The attempt has stopped the firmware's timer, so once more will do.
  if (auto status = refill_memory_map_record(*map); failed(status)) return status;
  if (auto status = callback(*map, context); failed(status)) return status;
  return boot_services().ExitBootServices(image_handle, map->memory_map_key);
}
