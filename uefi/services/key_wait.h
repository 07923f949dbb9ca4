#pragma once

#include "uefi/api/text_console.h"

// EFI_SUCCESS with the key, or EFI_TIMEOUT. Any other status means that no key could be awaited or read.
EFI_STATUS wait_for_key_or_timeout(uint32_t microseconds, EFI_INPUT_KEY& key);
