#include "uefi/handoff/device_tree.h"

#include <libfdt.h>

#include "startup/tree_check.h"
#include "uefi/services/firmware.h"
#include "uefi/services/message.h"

namespace {

constexpr int root_node = 0;

constexpr char system_table_property[] = "kestu,uefi-system-table";
constexpr char map_start_property[] = "kestu,uefi-mmap-start";
constexpr char map_size_property[] = "kestu,uefi-mmap-size";
constexpr char descriptor_size_property[] = "kestu,uefi-mmap-desc-size";
constexpr char descriptor_version_property[] = "kestu,uefi-mmap-desc-ver";

uint32_t load_be32(const fdt32_t* word) { return fdt32_to_cpu(*word); }

// libfdt would take the error for a list without an end as that list's length.
bool has_sound_reservations(const void* tree) {
  return fdt_off_mem_rsvmap(tree) % alignof(fdt_reserve_entry) == 0 && fdt_num_mem_rsv(tree) >= 0;
}

bool copy_tree(void* tree, const void* source, uint32_t source_size) {
  if (fdt_check_header(source) != 0) {
    print_message(AT_ERROR "ERROR: Device Tree header not valid!\n");
    return false;
  }
  if (source_size < total_size_of(source)) {
    print_message(AT_ERROR "ERROR: Truncated device tree! foo!\n");
    return false;
  }
  return is_safe_to_walk(source) && has_sound_reservations(source) &&
         fdt_open_into(source, tree, new_tree_room) == 0;
}

bool create_tree(void* tree) {
  if (fdt_create_empty_tree(tree, new_tree_room) != 0) return false;
  const int root = fdt_path_offset(tree, "/");
  fdt_setprop_u32(tree, root, "#address-cells", 2);
  fdt_setprop_u32(tree, root, "#size-cells", 2);
  return true;
}

// On this road the firmware's memory map alone says what is in use.
void delete_memory_reservations(void* tree) {
  for (int entry = fdt_num_mem_rsv(tree) - 1; entry >= 0; --entry) fdt_del_mem_rsv(tree, entry);
}

// Setting a node's properties leaves that node's own offset as it is.
bool fill_chosen(void* tree, const char* command_line) {
  int chosen = fdt_subnode_offset(tree, root_node, "chosen");
  if (chosen < 0) chosen = fdt_add_subnode(tree, root_node, "chosen");
  if (chosen < 0) return false;

  // An empty command line leaves the source's own in force.
  const auto length = static_cast<int>(strlen(command_line));
  if (length != 0 && fdt_setprop(tree, chosen, "bootargs", command_line, length + 1) != 0) return false;

  return fdt_setprop_u64(tree, chosen, system_table_property, address_of(firmware_system_table)) == 0 &&
         fdt_setprop_u64(tree, chosen, map_start_property, UINT64_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, map_size_property, UINT32_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, descriptor_size_property, UINT32_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, descriptor_version_property, UINT32_MAX) == 0;
}

}  // namespace

uint32_t total_size_of(const void* tree) {
  return load_be32(&static_cast<const fdt_header*>(tree)->totalsize);
}

bool build_kernel_tree(void* new_tree, const void* source, uint32_t source_size, const char* command_line) {
  if (!(source ? copy_tree(new_tree, source, source_size) : create_tree(new_tree))) return false;
  delete_memory_reservations(new_tree);
  if (!fill_chosen(new_tree, command_line)) return false;
  fdt_pack(new_tree);
  return true;
}

bool record_memory_map(void* new_tree, memory_map_record& map) {
  const int chosen = fdt_path_offset(new_tree, "/chosen");
  return chosen >= 0 &&
         fdt_setprop_inplace_u64(new_tree, chosen, map_start_property, address_of(map.first_descriptor())) ==
             0 &&
         fdt_setprop_inplace_u32(new_tree, chosen, map_size_property, map.memory_map_size) == 0 &&
         fdt_setprop_inplace_u32(new_tree, chosen, descriptor_size_property, map.descriptor_size) == 0 &&
         fdt_setprop_inplace_u32(new_tree, chosen, descriptor_version_property, map.descriptor_version) == 0;
}
