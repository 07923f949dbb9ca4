// What the user asks of the graphics mode with "video=efifb:".
#pragma once

#include <cstdint>

enum video_request_kind : uint32_t {
  request_none,
  request_mode,
  request_resolution,
  request_auto,
  request_list
};

constexpr int32_t any_pixel_format = -1;
constexpr uint8_t any_depth = 0;

// A field that does not belong to `kind` holds whatever an earlier item left in it.
struct video_request_record {
  video_request_kind kind;
  uint32_t mode_or_width;
  uint32_t height;
  int32_t pixel_format;
  uint8_t depth;
};

extern video_request_record video_request;

// `text` is a comma-separated list of
//   mode=N | WIDTHxHEIGHT[-rgb|-bgr|-DEPTH] | auto | list
// The last valid item wins; anything else is skipped in silence.
void parse_video_option(const char* text);
