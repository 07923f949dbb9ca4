#include "uefi/tables/video_option.h"

#include "uefi/api/graphics.h"
#include "uefi/text/character_class.h"
#include "uefi/text/matching.h"
#include "uefi/text/numbers.h"

video_request_record video_request;

namespace {

// False if there is no digit. A number that is too large for its field is cut.
template <typename Field>
bool take_decimal(const char*& text, Field& field) {
  if (!is_digit(*text)) return false;
  field = static_cast<Field>(parse_u64_number(text, &text, 10));
  return true;
}

void parse_mode_number(const char* text) {
  const auto mode = static_cast<uint32_t>(parse_u64_number(text, &text, 0));
  if (!at_item_end(text)) return;
  video_request.kind = request_mode;
  video_request.mode_or_width = mode;
}

void parse_resolution(const char* text) {
  video_request_record request{.kind = request_resolution,
                               .mode_or_width = 0,
                               .height = 0,
                               .pixel_format = any_pixel_format,
                               .depth = any_depth};
  if (!take_decimal(text, request.mode_or_width) || !skip_prefix(text, "x") ||
      !take_decimal(text, request.height)) {
    return;
  }

  if (skip_prefix(text, "-rgb")) {
    request.pixel_format = PixelRedGreenBlueReserved8BitPerColor;
  } else if (skip_prefix(text, "-bgr")) {
    request.pixel_format = PixelBlueGreenRedReserved8BitPerColor;
  } else if (skip_prefix(text, "-") && !take_decimal(text, request.depth)) {
    return;
  }
  if (at_item_end(text)) video_request = request;
}

void parse_item(const char* item) {
  if (skip_prefix(item, "mode=")) {
    parse_mode_number(item);
  } else if (item_is(item, "auto")) {
    video_request.kind = request_auto;
  } else if (item_is(item, "list")) {
    video_request.kind = request_list;
  } else {
    parse_resolution(item);
  }
}

}  // namespace

void parse_video_option(const char* text) {
  for (; *text; text = next_item(text)) parse_item(text);
}
