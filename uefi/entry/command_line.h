#pragma once

#include "uefi/api/loaded_image.h"

constexpr uint32_t longest_command_line = 1023;

// Measures the load options and makes the kernel's command line of them: UTF-8, up to the first NUL or line
// feed, and cut at the last blank outside quotes if it is too long. The result is a pool block of
// `allocated_size` bytes that the caller owns, or null if there is no memory.
char* load_options_to_cmdline(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t& allocated_size);
