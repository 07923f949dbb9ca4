#pragma once

#include <string_view>

#include "uefi/api/loaded_image.h"

// Loads every file that an occurrence of `word` names, back to back, into one block of pages that the caller
// then owns. It scans the raw load options, all of them, and finds the word inside a longer one too.
// The block lies below `soft_limit` if there is room, and else below `hard_limit`.
//
// EFI_NOT_READY, with both outputs 0, means that there was no byte to load. Any other failure has been
// reported, leaves nothing allocated and writes neither output.
EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image, std::u16string_view word,
                                  uint32_t soft_limit, uint32_t hard_limit, uint32_t* address,
                                  uint32_t* size);
