#include "uefi/handoff/tree_source.h"

#include <libfdt.h>

#include "uefi/handoff/device_tree.h"
#include "uefi/handoff/secure_boot.h"
#include "uefi/services/config_table.h"
#include "uefi/services/file_loader.h"
#include "uefi/services/message.h"
#include "uefi/text/matching.h"

namespace {

// A tree decides what the kernel takes for memory and devices, and a file carries no signature.
EFI_STATUS load_tree_file(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* command_line,
                          page_block& file) {
  if (query_secure_boot_state() != secure_boot_state::disabled) {
    if (contains(command_line, "dtb=")) print_message(AT_ERROR "ERROR: Ignoring DTB from command line.\n");
    return EFI_SUCCESS;
  }

  uint32_t address, size;
  const EFI_STATUS status =
      load_files_from_option(image, u"dtb=", no_address_limit, no_address_limit, &address, &size);
  if (failed(status) && status != EFI_NOT_READY) {
    print_message(AT_ERROR "ERROR: Failed to load device tree!\n");
    return status;
  }
  file.reset(size, address);
  return EFI_SUCCESS;
}

const void* find_firmware_device_tree(uint32_t& size) {
  const void* tree = find_config_table(EFI_DTB_TABLE_GUID);
  if (!tree) return nullptr;
  if (fdt_check_header(tree) != 0) {
    print_message(AT_ERROR "ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n");
    return nullptr;
  }
  size = total_size_of(tree);
  return tree;
}

}  // namespace

EFI_STATUS choose_tree_source(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* command_line,
                              tree_source& source) {
  if (auto status = load_tree_file(image, command_line, source.file); failed(status)) return status;

  if (source.file.data()) {
    source.tree_addr = source.file.data();
    source.tree_size = source.file.size();
    print_message(AT_INFO "Using DTB from command line\n");
    return EFI_SUCCESS;
  }

  source.tree_addr = find_firmware_device_tree(source.tree_size);
  print_message(source.tree_addr ? AT_INFO "Using DTB from configuration table\n"
                                 : AT_INFO "Generating empty DTB\n");
  return EFI_SUCCESS;
}
