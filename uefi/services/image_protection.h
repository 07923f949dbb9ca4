#pragma once

#include <cstdint>

// Where the firmware can change page attributes, makes the first `code_size` bytes of the region read-only
// and executable, and the rest non-executable. A failure is a warning. The boot itself has no use for this.
void protect_image_code_region(uint32_t region_base, uint32_t region_size, uint32_t code_size);
