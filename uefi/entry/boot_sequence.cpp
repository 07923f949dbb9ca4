#include "uefi/entry/boot_sequence.h"

#include "uefi/api/graphics.h"
#include "uefi/handoff/handoff.h"
#include "uefi/services/config_table.h"
#include "uefi/services/handles.h"
#include "uefi/services/pages.h"
#include "uefi/services/settings.h"
#include "uefi/tables/cpu_state.h"
#include "uefi/tables/initrd.h"
#include "uefi/tables/memreserve.h"
#include "uefi/tables/random_seed.h"
#include "uefi/tables/screen.h"
#include "uefi/tables/tpm_log.h"

namespace {

// The published record, or null if there is no screen to describe.
screen_description* set_up_screen() {
  UINTN handles_size;
  if (probe_handles(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, handles_size) != EFI_BUFFER_TOO_SMALL) return nullptr;

  screen_description* const screen = install_screen_description_table();
  if (screen && !failed(configure_graphics_output(*screen, handles_size))) return screen;
  remove_screen_description_table(screen);
  return nullptr;
}

// The RAM disk has to lie in the memory that the kernel maps from the start.
uint32_t initrd_limit_for(uint32_t kernel_address) {
  constexpr uint32_t alignment = 4 << 20;
  constexpr uint32_t reach = 512 << 20;
  const uint32_t base = kernel_address & ~(alignment - 1);
  return base <= no_address_limit - reach ? base + reach : no_address_limit;
}

// Firmware that publishes no properties supports everything.
void check_runtime_properties() {
  const auto* properties =
      static_cast<const EFI_RT_PROPERTIES_TABLE*>(find_config_table(EFI_RT_PROPERTIES_TABLE_GUID));
  if (properties && !(properties->RuntimeServicesSupported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP)) {
    opt_novamap = true;
  }
}

}  // namespace

EFI_STATUS run_boot_sequence(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image,
                             uint32_t placed_kernel_address, const char* utf8_command_line) {
  if (auto status = check_cpu_and_record_entry_state(); failed(status)) return status;

  // The kernel can do without any of these.
  screen_description* const screen = set_up_screen();
  fetch_tpm_event_log();
  load_and_publish_initrd(image, no_address_limit, initrd_limit_for(placed_kernel_address), nullptr);
  install_random_seed_table();
  check_runtime_properties();
  install_memreserve_table();

  const EFI_STATUS status =
      prepare_tree_and_leave_boot_services(image_handle, image, placed_kernel_address, utf8_command_line);
  remove_screen_description_table(screen);
  return status;
}
