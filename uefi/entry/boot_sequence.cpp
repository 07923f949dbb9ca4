#include "uefi/entry/boot_sequence.h"

#include "uefi/entry/cpu_state.h"
#include "uefi/entry/memreserve.h"
#include "uefi/handoff/handoff.h"
#include "uefi/services/config_table.h"
#include "uefi/services/settings.h"

namespace {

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

  // The kernel can do without any of these. Each reports its own failure.
  check_runtime_properties();
  install_memreserve_table();

  return prepare_tree_and_leave_boot_services(image_handle, image, placed_kernel_address, utf8_command_line);
}
