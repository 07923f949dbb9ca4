#pragma once

#include "uefi/api/graphics.h"

// Does what video_request asks. If that cannot be done, it says so and the mode stays as it is.
void apply_video_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& output);
