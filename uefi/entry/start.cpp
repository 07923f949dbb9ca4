#include "uefi/entry/start.h"

#include "uefi/entry/boot_sequence.h"
#include "uefi/entry/command_line.h"
#include "uefi/entry/options.h"
#include "uefi/entry/placement.h"
#include "uefi/services/message.h"
#include "uefi/services/pages.h"
#include "uefi/services/pool.h"
#include "uefi/services/protocols.h"

namespace {

// Its option words apply when the command line is empty.
constexpr char default_command_line[] = "";

EFI_STATUS fetch_boot_options(const EFI_LOADED_IMAGE_PROTOCOL& image, const char*& utf8_command_line) {
  uint32_t allocated_size;
  pool_block line(load_options_to_cmdline(image, allocated_size));
  if (!line.get()) {
    print_message(AT_ERROR "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n");
    return EFI_OUT_OF_RESOURCES;
  }

  EFI_STATUS status = *line ? EFI_SUCCESS : parse_stub_options(default_command_line);
  if (!failed(status)) status = parse_stub_options(line.get());
  if (failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to parse options\n");
    return status;
  }

  utf8_command_line = line.release();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS start_from_uefi(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  firmware_system_table = system_table;
  if (system_table->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE) return EFI_INVALID_PARAMETER;

  EFI_LOADED_IMAGE_PROTOCOL* image;
  if (auto status = handle_protocol(image_handle, image); failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to get loaded image protocol\n");
    return status;
  }

  const char* utf8_command_line;
  if (auto status = fetch_boot_options(*image, utf8_command_line); failed(status)) return status;
  print_message(AT_INFO "Booting Kestu Kernel...\n");

  kernel_region region;
  if (auto status = reserve_kernel_region(region); failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to relocate kernel\n");
    return status;
  }

  const EFI_STATUS status =
      run_boot_sequence(image_handle, *image, region.placed_kernel_address, utf8_command_line);
  free_pages_sized(region.reserve_span, region.reserve_addr);
  return status;
}
