// The words of the command line that are meant for the image itself. The kernel gets them too.
#pragma once

#include "uefi/api/base.h"

// Sets what uefi/services/settings.h declares, and video_request; a later word wins over an earlier one. It
// fails only for want of memory, and then changes nothing. `command_line` may be null.
EFI_STATUS parse_stub_options(const char* command_line);

bool is_opt_spare_clear();
