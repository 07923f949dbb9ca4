/*
 * Turns video_request into at most one SetMode call. apply_video_request takes the current mode as
 * its target and lets a chooser replace it by number, by resolution or by size. Each chooser falls
 * back to the current mode, so a request that cannot be met changes nothing. Other modes are
 * examined through query_mode, and a listing request prints them and pauses without switching.
 */
#include "uefi/tables/graphics_mode.h"

#include <optional>
#include <utility>

#include "uefi/services/console.h"
#include "uefi/services/key_wait.h"
#include "uefi/services/message.h"
#include "uefi/services/pool.h"
#include "uefi/tables/pixel_format.h"
#include "uefi/tables/video_option.h"

namespace {

constexpr uint32_t listing_pause_microseconds = 10'000'000;

std::optional<mode_information> query_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& output, uint32_t number) {
  UINTN size;
  mode_information* information;
  if (failed(output.QueryMode(&output, number, &size, &information))) return std::nullopt;
  // QueryMode allocates the information from the pool. The temporary owner frees it at the end of
  // this statement, after the result has been copied out.
  return *pool_block(information);
}

// A mode that the output could be switched to.
std::optional<mode_information> query_alternative(EFI_GRAPHICS_OUTPUT_PROTOCOL& output, uint32_t number) {
  // The current mode is left out because both callers have already weighed it from
  // output.Mode->Info.
  if (number == output.Mode->Mode) return std::nullopt;
  const auto mode = query_mode(output, number);
  return mode && is_usable(*mode) ? mode : std::nullopt;
}

uint32_t choose_by_number(EFI_GRAPHICS_OUTPUT_PROTOCOL& output, uint32_t number) {
  const uint32_t current = output.Mode->Mode;
  if (number == current) return current;

  // Valid numbers run from 0 to MaxMode - 1. The tests are chained so that the firmware is queried
  // only for a number in range, and the format is looked at only if the query worked.
  if (number >= output.Mode->MaxMode) {
    print_message(AT_ERROR "ERROR: Requested mode is invalid\n");
  } else if (const auto mode = query_mode(output, number); !mode) {
    print_message(AT_ERROR "ERROR: Couldn't get mode information\n");
  } else if (!is_usable(*mode)) {
    print_message(AT_ERROR "ERROR: Invalid PixelFormat\n");
  } else {
    return number;
  }
  return current;
}

// The width and height must match exactly, while any_pixel_format and any_depth let the other two
// tests pass.
bool has_requested_resolution(const mode_information& mode) {
  return mode.HorizontalResolution == video_request.mode_or_width &&
         mode.VerticalResolution == video_request.height &&
         (video_request.pixel_format == any_pixel_format || video_request.pixel_format == mode.PixelFormat) &&
         (video_request.depth == any_depth || video_request.depth == pixel_depth_of(mode));
}

uint32_t choose_by_resolution(EFI_GRAPHICS_OUTPUT_PROTOCOL& output) {
  // A current mode that already fits wins over a lower-numbered one, which avoids a needless
  // switch.
  if (has_requested_resolution(*output.Mode->Info)) return output.Mode->Mode;

  for (uint32_t number = 0; number < output.Mode->MaxMode; ++number) {
    const auto mode = query_alternative(output, number);
    if (mode && has_requested_resolution(*mode)) return number;
  }
  print_message(AT_ERROR "ERROR: Couldn't find requested mode\n");
  return output.Mode->Mode;
}

// The area counts first, then the depth.
std::pair<uint32_t, uint8_t> merit_of(const mode_information& mode) {
  // Pairs compare by their first member, then their second. 1920x1080 gives 2073600 and beats
  // 1280x1024 with 1310720 at any depth; between equal areas, 32 bits beat 16.
  return {mode.HorizontalResolution * mode.VerticalResolution, pixel_depth_of(mode)};
}

uint32_t choose_largest(EFI_GRAPHICS_OUTPUT_PROTOCOL& output) {
  uint32_t best = output.Mode->Mode;
  auto best_merit = merit_of(*output.Mode->Info);
  for (uint32_t number = 0; number < output.Mode->MaxMode; ++number) {
    const auto mode = query_alternative(output, number);
    // The comparison is strict, so on a tie the current mode stays, or else the lowest number
    // found.
    if (mode && merit_of(*mode) > best_merit) {
      best = number;
      best_merit = merit_of(*mode);
    }
  }
  return best;
}

const char* name_of(EFI_GRAPHICS_PIXEL_FORMAT format) {
  switch (format) {
    case PixelRedGreenBlueReserved8BitPerColor: return "rgb";
    case PixelBlueGreenRedReserved8BitPerColor: return "bgr";
    // The name is empty because list_modes prints the depth in its place, as in "1024x768-16".
    case PixelBitMask: return "";
    case PixelBltOnly: return "blt";
    default: return "xxx";
  }
}

// The user asked for this, so it has no level that "quiet" could hold back.
void list_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL& output) {
  print_message("Available graphics modes are 0-%u\n", output.Mode->MaxMode - 1);
  console_write_utf8("  * = current mode\n  - = unusable mode\n");

  for (uint32_t number = 0; number < output.Mode->MaxMode; ++number) {
    const auto mode = query_mode(output, number);
    if (!mode) continue;
    // With its precision of 0, a depth of 0 prints as nothing.
    print_message("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", number,
                  number == output.Mode->Mode ? '*' : ' ', is_usable(*mode) ? ' ' : '-',
                  mode->HorizontalResolution, mode->VerticalResolution, name_of(mode->PixelFormat),
                  mode->PixelFormat == PixelBitMask ? pixel_depth_of(*mode) : 0);
  }
}

void pause_for_reading() {
  console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
  EFI_INPUT_KEY key;
  const EFI_STATUS status = wait_for_key_or_timeout(listing_pause_microseconds, key);
  // Running out of time is a normal end of the pause; only other failures need the fixed wait
  // below.
  if (status == EFI_SUCCESS || status == EFI_TIMEOUT) return;

  print_message(AT_ERROR "ERROR: Unable to read key, continuing in 10 seconds\n");
  boot_services().Stall(listing_pause_microseconds);
}

}  // namespace

void apply_video_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& output) {
  uint32_t target = output.Mode->Mode;
  switch (video_request.kind) {
    case request_none: break;
    case request_mode: target = choose_by_number(output, video_request.mode_or_width); break;
    case request_resolution: target = choose_by_resolution(output); break;
    case request_auto: target = choose_largest(output); break;
    case request_list:
      list_modes(output);
      pause_for_reading();
      break;
  }

  // Choosers that found nothing leave the target at the current mode, and SetMode is then skipped,
  // as it would clear the screen.
  if (target != output.Mode->Mode && failed(output.SetMode(&output, target))) {
    print_message(AT_ERROR "ERROR: Failed to set requested mode\n");
  }
}
