#include "decompress/xz_stream.h"

#include <xz.h>

namespace {

xz_ret decode(xz_buf buffer) {
  xz_crc32_init();

  // In single-call mode the output is the dictionary, so none is allocated.
  xz_dec* decoder = xz_dec_init(XZ_SINGLE, 0);
  if (!decoder) return XZ_MEM_ERROR;

  const xz_ret result = xz_dec_run(decoder, &buffer);
  xz_dec_end(decoder);
  return result;
}

const char* describe_failure(xz_ret result) {
  switch (result) {
    case XZ_MEM_ERROR: return "XZ decompressor ran out of memory";
    case XZ_FORMAT_ERROR: return "Input is not in the XZ format (wrong magic bytes)";
    case XZ_OPTIONS_ERROR: return "Input was encoded with settings that are not supported by this XZ decoder";
    case XZ_DATA_ERROR:
    case XZ_BUF_ERROR: return "XZ-compressed data is corrupt";
    default: return "Bug in the XZ decompressor";
  }
}

}  // namespace

int unpack_xz_stream(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_size,
                     void (*report_error)(const char* message)) {
  const xz_ret result = decode({.in = input,
                                .in_pos = 0,
                                .in_size = input_length,
                                .out = output,
                                .out_pos = 0,
                                .out_size = output_size});
  if (result == XZ_STREAM_END) return 0;

  report_error(describe_failure(result));
  return -1;
}
