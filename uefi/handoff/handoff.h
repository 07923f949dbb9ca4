#pragma once

#include "uefi/api/loaded_image.h"

// The last step of the UEFI road: builds the kernel's device tree, leaves boot services and goes on to the
// kernel. It returns only on failure.
EFI_STATUS prepare_tree_and_leave_boot_services(EFI_HANDLE image_handle,
                                                const EFI_LOADED_IMAGE_PROTOCOL& image,
                                                uint32_t kernel_address, const char* command_line);
