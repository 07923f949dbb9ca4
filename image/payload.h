// What payload.S holds.
#pragma once

#include <cstdint>

extern "C" {
// The .xz stream and the size word behind it.
extern const uint8_t payload_begin[];
extern const uint8_t payload_end[];

// The kernel's length. Being hidden, it is reached without a word in the GOT.
[[gnu::visibility("hidden")]] extern const uint32_t decompressed_size_word;
}
