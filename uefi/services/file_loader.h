#pragma once

#include <string_view>

#include "uefi/api/loaded_image.h"

// Loads every file that an occurrence of `word` names, back to back, into one block of pages that the caller
// then owns. It scans the raw load options, all of them, and finds the word inside a longer one too.
// The block lies below `hard_limit`, and below a lower `soft_limit` if there is room.
//
// EFI_NOT_READY, with both outputs 0, means that there was no byte to load. A file that cannot be loaded is
// reported; then nothing stays allocated and neither output is written.
EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image, std::u16string_view word,
                                  uint32_t soft_limit, uint32_t hard_limit, uint32_t* address,
                                  uint32_t* size);

// The file loader shows the load options to this before it scans them. It leaves them as they are.
void load_options_hook(const CHAR16*& options, uint32_t& size);
