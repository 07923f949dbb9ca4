// Entropy for the kernel's first moments.
#pragma once

#include "uefi/api/base.h"

// Also the vendor of the variable "RandomSeed".
constexpr EFI_GUID KESTU_EFI_RNG_SEED_TABLE_GUID = make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b");

// The kernel reads this.
struct random_seed_table {
  uint32_t seed_size;

  uint8_t* seed_bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(random_seed_table) == 4);

// Publishes bytes from the firmware's generator, then those of "RandomSeed", which it deletes, then those of
// an earlier loader's table, which it replaces. If the first two give nothing, that table stays as it is.
EFI_STATUS install_random_seed_table();

// From the firmware's default algorithm. The boot itself has no use for this.
EFI_STATUS rng_get_bytes(uint32_t size, uint8_t* buffer);
