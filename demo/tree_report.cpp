#include "demo/tree_report.h"

#include <libfdt.h>

#include "demo/console.h"

namespace {

// A tag is its length in words, its type and its data. The list opens with a core tag.
constexpr uint32_t core_tag = 0x54410001;

void report_tag_list(const uint32_t* tag) {
  uint32_t count = 0;
  for (; tag[0] != 0; tag += tag[0]) ++count;
  report("tag list", "tags=", count);
}

void report_tree(const void* tree) {
  uint32_t nodes = 0;
  for (int node = 0; node >= 0; node = fdt_next_node(tree, node, nullptr)) ++nodes;
  report("device tree", "size=", fdt_totalsize(tree), " nodes=", nodes,
         " reservations=", static_cast<uint32_t>(fdt_num_mem_rsv(tree)));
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
