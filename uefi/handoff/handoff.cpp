#include "uefi/handoff/handoff.h"

#include "startup/uefi_handoff.h"
#include "uefi/handoff/device_tree.h"
#include "uefi/handoff/exit.h"
#include "uefi/handoff/runtime_map.h"
#include "uefi/handoff/tree_source.h"
#include "uefi/services/message.h"
#include "uefi/services/settings.h"
#include "uefi/tables/cpu_state.h"

namespace {

struct exit_context {
  memory_map_record* map = nullptr;
  runtime_map runtime;
  void* new_tree = nullptr;
};

EFI_STATUS on_final_memory_map(memory_map_record& map, void* opaque_context) {
  exit_context& context = *static_cast<exit_context*>(opaque_context);
  context.map = &map;
  if (auto status = assign_runtime_virtual_addresses(map.descriptors(), context.runtime); failed(status)) {
    return status;
  }
  return record_memory_map(context.new_tree, map) ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

// On success this never returns, so no owner here frees what the kernel has been given.
EFI_STATUS hand_over(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t kernel_address,
                     const char* command_line) {
  exit_context context;
  if (!opt_novamap) {
    if (auto status = allocate_runtime_map_buffer(context.runtime); failed(status)) {
      print_message(AT_ERROR "ERROR: Unable to retrieve UEFI memory map.\n");
      return status;
    }
  }

  tree_source source;
  if (failed(choose_tree_source(image, command_line, source))) return EFI_LOAD_ERROR;

  // Said early: printing can change the memory map.
  print_message(AT_INFO "Exiting boot services...\n");

  page_block tree_pages;
  if (failed(tree_pages.allocate_below(new_tree_room, no_address_limit))) {
    print_message(AT_ERROR "ERROR: Unable to allocate memory for new device tree.\n");
    return EFI_LOAD_ERROR;
  }
  context.new_tree = tree_pages.data();
  if (!build_kernel_tree(context.new_tree, source.tree_addr, source.tree_size, command_line)) {
    print_message(AT_ERROR "ERROR: Unable to construct new device tree.\n");
    return EFI_LOAD_ERROR;
  }

  if (failed(exit_boot_services_with_map(image_handle, &context, on_final_memory_map))) {
    print_message(AT_ERROR "ERROR: Exit boot services failed.\n");
    return EFI_LOAD_ERROR;
  }

  if (!opt_novamap) switch_to_virtual_addresses(context.runtime, context.map->descriptors());
  record_exit_cpu_state();
  uefi_handoff(kernel_address, context.new_tree, total_size_of(context.new_tree));
}

}  // namespace

EFI_STATUS prepare_tree_and_leave_boot_services(EFI_HANDLE image_handle,
                                                const EFI_LOADED_IMAGE_PROTOCOL& image,
                                                uint32_t kernel_address, const char* command_line) {
  const EFI_STATUS status = hand_over(image_handle, image, kernel_address, command_line);
  print_message(AT_ERROR "ERROR: Failed to update FDT and exit boot services\n");
  return status;
}
