// The frame buffer that the firmware leaves switched on, described for the kernel.
#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID KESTU_EFI_SCREEN_DESCRIPTION_GUID = make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95");

// The kernel reads this. The unused bytes are zero.
struct [[gnu::packed]] screen_description {
  uint8_t unused_00[15];
  uint8_t display_type;
  uint8_t unused_10[2];
  uint16_t frame_width;
  uint16_t frame_height;
  uint16_t bits_per_pixel;
  uint32_t frame_base_low;
  uint32_t frame_bytes;
  uint8_t unused_20[4];
  uint16_t line_bytes;
  uint8_t red_bits, red_shift;
  uint8_t green_bits, green_shift;
  uint8_t blue_bits, blue_shift;
  uint8_t spare_bits, spare_shift;
  uint8_t unused_2e[4];
  uint8_t always_one;
  uint8_t unused_33[3];
  uint32_t frame_flags;
  uint32_t frame_base_high;
  uint8_t unused_3e[2];
};
static_assert(offsetof(screen_description, line_bytes) == 0x24 &&
              offsetof(screen_description, frame_flags) == 0x36);
static_assert(sizeof(screen_description) == 64);

// A zeroed record that is already published, or null.
screen_description* install_screen_description_table();

// Null does nothing.
void remove_screen_description_table(screen_description* screen);

// Picks a graphics output, applies video_request to it and fills `screen`. `handles_size` is what probing for
// the outputs reported. It fails, in silence, only if the outputs cannot be listed or none is usable.
EFI_STATUS configure_graphics_output(screen_description& screen, UINTN handles_size);
