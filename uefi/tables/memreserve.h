// The head of the kernel's own list of memory reservations. Only the boot can add a configuration table,
// so it publishes an empty one for the kernel to fill.
#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID KESTU_EFI_MEMRESERVE_CONFIG_TABLE_GUID = make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2");

// What the fields mean is the kernel's affair.
struct memreserve_record {
  uint32_t words[2];
  uint64_t long_word;
};
static_assert(sizeof(memreserve_record) == 16);

void install_memreserve_table();
