#pragma once

#include "uefi/api/system_table.h"

// The PE entry point. It returns only if the boot fails.
extern "C" EFI_STATUS start_from_uefi(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);
