#include "startup/tree_check.h"

#include <libfdt.h>

bool is_safe_to_walk(const void* tree) {
  if ((reinterpret_cast<uintptr_t>(tree) | fdt_off_dt_struct(tree)) % FDT_TAGSIZE != 0) return false;

  for (int offset = 0, next;; offset = next) {
    const uint32_t tag = fdt_next_tag(tree, offset, &next);
    if (tag == FDT_END) return true;
    if (tag != FDT_PROP) continue;
    const auto* property =
        static_cast<const struct fdt_property*>(fdt_offset_ptr(tree, offset, sizeof(struct fdt_property)));
    if (!property || fdt32_ld(&property->len) > INT32_MAX) return false;
  }
}
