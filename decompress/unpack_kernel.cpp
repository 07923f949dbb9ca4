// The first compiled code after the GOT fix-up.
#include "decompress/halt.h"
#include "decompress/heap.h"
#include "decompress/output.h"
#include "decompress/xz_stream.h"
#include "image/payload.h"

// Called by fixup_and_decompress. Decodes the payload to `destination` and returns 0, or halts.
extern "C" int unpack_kernel_image(uint8_t* destination, uint32_t heap_first, uint32_t heap_limit,
                                   [[maybe_unused]] uint32_t machine_type) {
  heap_start = heap_first;
  heap_end = heap_limit;

  output_text("Uncompressing Kestu...");
  const auto length = static_cast<size_t>(payload_end - payload_begin);
  if (unpack_xz_stream(payload_begin, length, destination, decompressed_size_word, halt_with_error) != 0) {
    halt_with_error("decompressor returned an error");
  }
  output_text(" done, booting the kernel.\n");
  return 0;
}
