#include "demo/tree_report.h"

#include <libfdt.h>

#include "demo/console.h"
#include "demo/uefi_report.h"

namespace {

// A tag is its length in words, its type and its data. The list opens with a core tag.
constexpr uint32_t core_tag = 0x54410001;

void report_tag_list(const uint32_t* tag) {
  uint32_t count = 0;
  for (; tag[0] != 0; tag += tag[0]) ++count;
  report("tag list", "tags=", count);
}

// Shows the values that it knows the form of. Others may be secrets, such as a random seed.
void report_chosen(const void* tree) {
  int property;
  fdt_for_each_property_offset(property, tree, fdt_path_offset(tree, "/chosen")) {
    const char* name;
    int length;
    const void* value = fdt_getprop_by_offset(tree, property, &name, &length);
    const std::string_view key = name;

    begin_line("/chosen");
    if (key == "bootargs" || key == "stdout-path") {
      print(key, "=\"", static_cast<const char*>(value), "\"\n");
    } else if (key.starts_with("kestu,") && length == sizeof(fdt32_t)) {
      print(key, "=", fdt32_ld(static_cast<const fdt32_t*>(value)), "\n");
    } else if (key.starts_with("kestu,") && length == sizeof(fdt64_t)) {
      print(key, "=", hex{fdt64_ld(static_cast<const fdt64_t*>(value))}, "\n");
    } else {
      print(key, " (", static_cast<uint32_t>(length), " bytes)\n");
    }
  }
}

void report_tree(const void* tree) {
  uint32_t nodes = 0;
  for (int node = 0; node >= 0; node = fdt_next_node(tree, node, nullptr)) ++nodes;
  report("device tree", "size=", fdt_totalsize(tree), " nodes=", nodes,
         " reservations=", static_cast<uint32_t>(fdt_num_mem_rsv(tree)));
  report_chosen(tree);
  report_uefi_state(tree);
}

}  // namespace

void report_boot_data(const void* data) {
  const auto* words = static_cast<const uint32_t*>(data);
  if (data && fdt_check_header(data) == 0) {
    report_tree(data);
  } else if (data && words[1] == core_tag) {
    report_tag_list(words);
  } else {
    report("device tree", "none");
  }
}
