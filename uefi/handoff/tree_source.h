// Which device tree the kernel's is made from.
#pragma once

#include "uefi/api/loaded_image.h"
#include "uefi/services/pages.h"

struct tree_source {
  const void* tree_addr = nullptr;  // null: start from an empty tree
  uint32_t tree_size = 0;           // how many bytes there are
  page_block file;                  // holds the tree if it came from a file
};

// In order of preference: the files that "dtb=" names, unless Secure Boot may be on; the firmware's tree;
// none. It fails only if a named file cannot be loaded.
EFI_STATUS choose_tree_source(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* command_line,
                              tree_source& source);
