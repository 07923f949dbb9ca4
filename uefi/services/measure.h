#pragma once

#include "uefi/api/base.h"

enum class measured_event { initrd = 0, load_options = 1 };

// Hashes a buffer into the TPM, or failing that into a confidential-computing register, and logs it as a
// tagged event. With neither it returns EFI_UNSUPPORTED in silence; any other failure prints a warning.
EFI_STATUS measure_buffer_into_pcr(const void* data, uint32_t size, measured_event event);
