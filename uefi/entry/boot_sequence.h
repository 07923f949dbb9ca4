#pragma once

#include "uefi/api/loaded_image.h"

// Gathers what only the firmware can give the kernel, and hands over. Returns only if a required step fails.
EFI_STATUS run_boot_sequence(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image,
                             uint32_t placed_kernel_address, const char* utf8_command_line);
