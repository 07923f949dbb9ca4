// Text for the firmware's console. Without one, or once boot services are closed, it goes nowhere.
#pragma once

#include "uefi/api/base.h"

EFI_STATUS console_write_utf16(const CHAR16* text);

// Turns LF into CR LF. A byte that starts no valid sequence is written as the character of its own value.
void console_write_utf8(const char* text);
