/*
 * Describes the frame buffer to the kernel in a record that is published zeroed and filled in
 * place later. configure_graphics_output lists the outputs, lets choose_output pick one, applies
 * the user's video request and then has `describe` fill the record. That order matters, because a
 * mode switch can change the resolution, the pixel layout and the frame buffer's address.
 */
#include "uefi/tables/screen.h"

#include "uefi/services/config_table.h"
#include "uefi/services/handles.h"
#include "uefi/services/protocols.h"
#include "uefi/tables/graphics_mode.h"
#include "uefi/tables/pixel_format.h"

namespace {

constexpr uint8_t display_type_uefi = 0x70;
constexpr uint32_t frame_flag_always = 1 << 0;
constexpr uint32_t frame_flag_high_base = 1 << 1;

// The GUID serves as a mark on the handle: only its presence counts, and the interface pointer is
// dropped.
bool is_console(EFI_HANDLE handle) {
  void* no_interface;
  return !failed(boot_services().HandleProtocol(handle, &EFI_CONSOLE_OUT_DEVICE_GUID, &no_interface));
}

// The first usable output that the console is on, or else the first usable one.
EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_output(const handle_list& handles) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* first = nullptr;
  for (const EFI_HANDLE handle : handles) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* output;
    if (failed(handle_protocol(handle, output)) || !is_usable(*output->Mode->Info)) continue;
    // A usable output on the console ends the search at once; `first` matters only if none turns
    // up.
    if (is_console(handle)) return output;
    if (!first) first = output;
  }
  return first;
}

EFI_PIXEL_BITMASK masks_of(const mode_information& mode) {
  switch (mode.PixelFormat) {
    case PixelBitMask: return mode.PixelInformation;
    case PixelRedGreenBlueReserved8BitPerColor: return {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    // This is the blue-first layout, with red starting at bit 16. Modes without a frame buffer
    // were passed over by is_usable.
    default: return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  }
}

// Returns the field's width.
uint32_t describe_field(uint32_t mask, uint8_t& bits, uint8_t& shift) {
  const bit_field field = mask_to_position_and_size(mask);
  shift = field.shift;
  return bits = field.bits;
}

void describe(const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE& state, screen_description& screen) {
  const mode_information& mode = *state.Info;
  const EFI_PIXEL_BITMASK masks = masks_of(mode);
  // The widths add up to the depth: masks 0xF800, 0x07E0, 0x001F and 0 give 5 + 6 + 5 + 0 = 16
  // bits.
  const uint32_t pixel_bits = describe_field(masks.RedMask, screen.red_bits, screen.red_shift) +
                              describe_field(masks.GreenMask, screen.green_bits, screen.green_shift) +
                              describe_field(masks.BlueMask, screen.blue_bits, screen.blue_shift) +
                              describe_field(masks.ReservedMask, screen.spare_bits, screen.spare_shift);

  screen.display_type = display_type_uefi;
  screen.always_one = 1;
  screen.frame_width = static_cast<uint16_t>(mode.HorizontalResolution);
  screen.frame_height = static_cast<uint16_t>(mode.VerticalResolution);
  screen.bits_per_pixel = static_cast<uint16_t>(pixel_bits);
  // A scan line can be longer than the visible width, so PixelsPerScanLine is used. For 1920
  // pixels of 32 bits it gives 7680 bytes.
  screen.line_bytes = static_cast<uint16_t>(mode.PixelsPerScanLine * pixel_bits / 8);
  // Two 16-bit values would multiply as signed int, so one is widened first. 7680 bytes by 1080
  // rows make 8294400.
  screen.frame_bytes = uint32_t{screen.line_bytes} * screen.frame_height;
  screen.frame_base_low = static_cast<uint32_t>(state.FrameBufferBase);
  screen.frame_base_high = static_cast<uint32_t>(state.FrameBufferBase >> 32);
  // A base of 0x180000000 is split into 0x80000000 and 1, and a nonzero high half sets the second
  // flag, so the flags are 1 | 2 = 3.
  screen.frame_flags = frame_flag_always | (screen.frame_base_high ? frame_flag_high_base : 0);
}

}  // namespace

screen_description* install_screen_description_table() {
  pool_block<screen_description> block;
  if (failed(block.allocate(EfiACPIReclaimMemory))) return nullptr;
  // The pointer is taken before publishing so that the caller can fill the record after `block` is
  // gone.
  screen_description* const screen = block.get();
  *screen = {};
  return failed(publish_table(KESTU_EFI_SCREEN_DESCRIPTION_GUID, block)) ? nullptr : screen;
}

void remove_screen_description_table(screen_description* screen) {
  if (screen) withdraw_table(KESTU_EFI_SCREEN_DESCRIPTION_GUID, screen);
}

EFI_STATUS configure_graphics_output(screen_description& screen, UINTN handles_size) {
  handle_list handles;
  if (auto status = handles.allocate(handles_size); failed(status)) return status;
  if (auto status = handles.locate(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID); failed(status)) return status;

  EFI_GRAPHICS_OUTPUT_PROTOCOL* const output = choose_output(handles);
  if (!output) return EFI_NOT_FOUND;

  apply_video_request(*output);
  describe(*output->Mode, screen);
  return EFI_SUCCESS;
}
