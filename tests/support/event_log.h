// Measurement events, put together byte by byte.
#pragma once

#include "tests/support/files.h"

inline bytes old_event(uint32_t type, const bytes& data) {
  return joined({words({0, type}), bytes(20), words({static_cast<uint32_t>(data.size())}), data});
}

// Declares algorithm 0x0B with digests of 32 bytes and algorithm 0x04 with 20. It is 69 bytes long.
inline bytes spec_id_event() {
  return old_event(
      3, joined({bytes_of("Spec ID Event03"), {0}, words({0, 0x02000200, 2, 0x0020000B, 0x00140004}), {0}}));
}

// With both digests, in the other order. It is 72 bytes long, and its data.
inline bytes agile_event(uint32_t type, uint32_t data_size) {
  return joined({words({9, type, 2}),
                 {0x04, 0},
                 bytes(20, 1),
                 {0x0B, 0},
                 bytes(32, 2),
                 words({data_size}),
                 bytes(data_size, 3)});
}
