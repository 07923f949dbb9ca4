// How a graphics mode lays a pixel out.
#pragma once

#include <bit>

#include "uefi/api/graphics.h"

using mode_information = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

// A usable mode has a frame buffer that the kernel can write to.
inline bool is_usable(const mode_information& mode) { return mode.PixelFormat <= PixelBitMask; }

struct bit_field {
  uint8_t bits;
  uint8_t shift;
};

// From the lowest set bit to the highest, gaps included.
inline bit_field mask_to_position_and_size(uint32_t mask) {
  if (mask == 0) return {};
  const int shift = std::countr_zero(mask);
  return {.bits = static_cast<uint8_t>(std::bit_width(mask >> shift)), .shift = static_cast<uint8_t>(shift)};
}

inline uint8_t pixel_depth_of(const mode_information& mode) {
  if (mode.PixelFormat != PixelBitMask) return 32;
  const EFI_PIXEL_BITMASK& masks = mode.PixelInformation;
  return mask_to_position_and_size(masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask)
      .bits;
}
